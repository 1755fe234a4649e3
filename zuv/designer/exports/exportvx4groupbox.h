#pragma once

#include "tebil/designer/vx4firexporter.h"

#include <QGroupBox>

class PresetManager;
class QPushButton;
class Vx4ChannelEditor;

//! The VX4 channel mapping of the working preset and its FIR data export.
class ExportVx4GroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit ExportVx4GroupBox(PresetManager *model, QWidget *parent = nullptr);

    static const char settingsKey[];

    //! Asks for the file and exports once the working preset is in its row.
    void exportXml(bool encipher);

    Vx4ChannelEditor *channelEditor() const { return mEditor; }
    QPushButton *exportButton() const { return mExport; }
    QPushButton *plainExportButton() const { return mPlainExport; }

private:
    PresetManager *mModel;
    Vx4FirExporter mExporter;
    Vx4ChannelEditor *mEditor;
    QPushButton *mExport;
    QPushButton *mPlainExport;
};
