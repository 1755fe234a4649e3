#pragma once

// Small functions over stored presets, device types and EQ bands that the
// databases, editors, curve calculations and dialogs share.

#include "tebik/preset/tree/treeitemhelpers.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Tebik {
class DPreset;
class TIAddr;
} // namespace Tebik

namespace Tebil {

//! A delay read from a preset.
struct DelayValue
{
    double seconds = 0.0;
    //! Air temperature in degrees Celsius the distances were converted at.
    double temperature = 20.0;
    double sampleRate = 48000.0;

    //! The delay in a DelayUnitCode unit; 0 for any other code. Distances
    //! use the speed of sound at temperature.
    double toUnit(int unit) const;
};

//! Delay unit codes of delayValueInSeconds.
enum DelayUnitCode : int {
    DelaySeconds = 0,
    DelayMilliseconds = 1,
    DelayMetres = 2,
    DelayFeet = 3,
    DelaySamples = 4,
    DelayMillimetres = 5,
};

//! Speed of sound at 20 degrees Celsius, m/s.
double speedOfSoundAt20C();

//! Stored payloads are preset XML as they stand when they begin with an XML
//! declaration, else cipher envelopes; a payload that does not decipher gives null.
QByteArray presetXmlFromPayload(const QByteArray &payload);
//! As above with the cipher's key material given, for callers that decipher many payloads.
QByteArray presetXmlFromPayload(const QByteArray &payload, const QByteArray &keyMaterial);

//! Display name of a device type; empty when the table holds none.
QString deviceTypeNameLookup(int deviceType);
//! Replaces the program-wide table of device type names (done once at start-up).
void setDeviceTypeNames(const QHash<int, QString> &names);
//! The program-wide table of device type names as it stands.
QHash<int, QString> deviceTypeNames();
//! The names of the device types the program knows.
QHash<int, QString> knownDeviceTypeNames();

//! A value in a DelayUnitCode unit converted to seconds, distances at the
//! speed of sound of the temperature; an unknown unit gives 0 s.
DelayValue delayToSeconds(double value, int unit, double temperature, double sampleRate);
//! The value at address converted from unit to seconds, with 20 degrees
//! Celsius and the preset's sample rate; an unknown unit gives 0 s.
DelayValue delayValueInSeconds(const Tebik::DPreset &preset, const Tebik::TIAddr &address, int unit);
//! /device/samplerate of the preset, 48000 Hz when it has none.
double presetSampleRate(const Tebik::DPreset &preset);

//! One line for an EQ band, e.g. "Bell  (on): f=1000.0Hz, g=-3.0dB, q=0.70".
QString eqBandSummary(const Tebik::EqBand &band);
//! The name the custom-control texts and speaker groups know eqBandSummary by.
QString filterShortName(const Tebik::EqBand &band);

//! 0xFFFF (the generic model id) for vendor ids whose low byte is 0xFF or 1, else 1.
int defaultModelIdForVendor(int vendorId);

} // namespace Tebil
