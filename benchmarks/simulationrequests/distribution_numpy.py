#!/usr/bin/python3
"""The audience distribution of simulationrequests_benchmarks, evaluated with NumPy.

The peer of `audienceDistribution` and `plainDistribution`: the same 48
pistons, 20,000 receivers, third-octave band points, chain values and band
weights, which the benchmark writes with --write_venue, summed coherently as
plain NumPy code would, 4,000 receivers at a time on one thread. J1 is
evaluated with the same rational approximations as the C++ side (NumPy has
no Bessel functions), each over whole arrays.

    /usr/bin/python3 distribution_numpy.py <build>/benchmarks/simulationrequests_benchmarks

writes the venue to a temporary file, runs the benchmark's distribution cases
and then the NumPy evaluation, and prints the three times on one thread, their
ratios and the largest level difference against the C++ distribution: all
figures of one run. With --venue FILE it evaluates a venue written before and
prints the NumPy time alone.

NumPy comes from Debian: apt-get install python3-numpy (scripts/setup.sh
installs it) for Debian's /usr/bin/python3.
"""

import os

# One thread for every library NumPy may hand work to: the comparison is one thread against one.
for _name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS"):
    os.environ[_name] = "1"

import argparse  # noqa: E402
import json  # noqa: E402
import subprocess  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

try:
    import numpy as np  # noqa: E402
except ImportError:
    sys.exit(f"NumPy is missing for {sys.executable}: install python3-numpy (scripts/setup.sh does) and run this"
             " script with Debian's /usr/bin/python3")

BLOCK = 4000

# J1 in three ranges: rational approximations around the first two zeros, then the asymptotic form
# (the double-precision coefficients of Boost.Math, which the C++ piston model calls). Lowest order first.
J1_NEAR_P = [-1.4258509801366645672e+11, 6.6781041261492395835e+09, -1.1548696764841276794e+08,
             9.8062904098958257677e+05, -4.4615792982775076130e+03, 1.0650724020080236441e+01,
             -1.0767857011487300348e-02]
J1_NEAR_Q = [4.1868604460820175290e+12, 4.2091902282580133541e+10, 2.0228375140097033958e+08,
             5.9117614494174794095e+05, 1.0742272239517380498e+03, 1.0]
J1_MID_P = [-1.7527881995806511112e+16, 1.6608531731299018674e+15, -3.6658018905416665164e+13,
            3.5580665670910619166e+11, -1.8113931269860667829e+09, 5.0793266148011179143e+06,
            -7.5023342220781607561e+03, 4.6179191852758252278e+00]
J1_MID_Q = [1.7253905888447681194e+18, 1.7128800897135812012e+16, 8.4899346165481429307e+13,
            2.7622777286244082666e+11, 6.4872502899596389593e+08, 1.1267125065029138050e+06,
            1.3886978985861357615e+03, 1.0]
J1_FAR_PC = [-4.4357578167941278571e+06, -9.9422465050776411957e+06, -6.6033732483649391093e+06,
             -1.5235293511811373833e+06, -1.0982405543459346727e+05, -1.6116166443246101165e+03]
J1_FAR_QC = [-4.4357578167941278568e+06, -9.9341243899345856590e+06, -6.5853394797230870728e+06,
             -1.5118095066341608816e+06, -1.0726385991103820119e+05, -1.4550094401904961825e+03, 1.0]
J1_FAR_PS = [3.3220913409857223519e+04, 8.5145160675335701966e+04, 6.6178836581270835179e+04,
             1.8494262873223866797e+04, 1.7063754290207680021e+03, 3.5265133846636032186e+01]
J1_FAR_QS = [7.0871281941028743574e+05, 1.8194580422439972989e+06, 1.4194606696037208929e+06,
             4.0029443582266975117e+05, 3.7890229745772202641e+04, 8.6383677696049909675e+02, 1.0]
J1_ZERO1, J1_ZERO1_HIGH, J1_ZERO1_LOW = 3.8317059702075123156e+00, 981.0 / 256.0, -3.2527979248768438556e-04
J1_ZERO2, J1_ZERO2_HIGH, J1_ZERO2_LOW = 7.0155866698156187535e+00, 1796.0 / 256.0, -3.8330184381246462950e-05


def polynomial(coefficients, z):
    """Horner's scheme in place: no temporary array per coefficient."""
    p = coefficients[-1] * z
    p += coefficients[-2]
    for c in reversed(coefficients[:-2]):
        p *= z
        p += c
    return p


def near_directivity(u):
    y = u * u
    d = (u + J1_ZERO1) * ((u - J1_ZERO1_HIGH) - J1_ZERO1_LOW)
    d *= polynomial(J1_NEAR_P, y)
    d /= polynomial(J1_NEAR_Q, y)
    d *= 2.0
    return d


def middle_directivity(u):
    y = u * u
    d = (u + J1_ZERO2) * ((u - J1_ZERO2_HIGH) - J1_ZERO2_LOW)
    d *= polynomial(J1_MID_P, y)
    d /= polynomial(J1_MID_Q, y)
    d *= 2.0
    return d


def far_directivity(u):
    z = 8.0 / u
    z2 = z * z
    rc = polynomial(J1_FAR_PC, z2) / polynomial(J1_FAR_QC, z2)
    rs = polynomial(J1_FAR_PS, z2) / polynomial(J1_FAR_QS, z2)
    s, c = np.sin(u), np.cos(u)
    rc *= s - c
    rs *= z
    rs *= s + c
    rc += rs
    rc /= np.sqrt(u) * np.sqrt(np.pi) * u
    rc *= 2.0
    return rc


def directivity(u):
    """2 J1(u)/u of positive values: a range of the approximation over the whole array where all values lie
    in it, else each range over the values in it."""
    lowest, highest = u.min(), u.max()
    if lowest <= 0.0:
        raise ValueError("a receiver lies on a piston's axis, which this peer does not evaluate")
    if highest <= 4.0:
        return near_directivity(u)
    if lowest > 4.0 and highest <= 8.0:
        return middle_directivity(u)
    if lowest > 8.0:
        return far_directivity(u)
    d = np.empty_like(u)
    near = u <= 4.0
    far = u > 8.0
    middle = ~(near | far)
    d[near] = near_directivity(u[near])
    d[middle] = middle_directivity(u[middle])
    d[far] = far_directivity(u[far])
    return d


class Venue:
    """What simulationrequests_benchmarks --write_venue writes: counts, constants, geometry, bands, chains, levels."""

    def __init__(self, path):
        data = np.fromfile(path, dtype="<f8", offset=32)
        receivers, speakers, bands, points = (int(v) for v in np.fromfile(path, dtype="<i8", count=4))
        sizes = [2, receivers * 3, speakers * 3, bands * points, bands * points,
                 bands * points * speakers, bands * points * speakers, receivers * bands]
        if data.size != sum(sizes):
            sys.exit(f"{path} holds {data.size} values, not the {sum(sizes)} of its counts")
        parts = np.split(data, np.cumsum(sizes)[:-1])
        self.speed_of_sound, self.radius = parts[0]
        self.receivers = parts[1].reshape(receivers, 3)
        self.speakers = parts[2].reshape(speakers, 3)
        self.omegas = parts[3].reshape(bands, points)
        self.weights = parts[4].reshape(bands, points)
        self.chains = (parts[5] + 1j * parts[6]).reshape(bands, points, speakers)
        self.levels = parts[7].reshape(receivers, bands)


def levels(venue):
    """Band levels in dB, receivers x bands: the pistons' pressures times the chains, summed, squared, weighted."""
    count = venue.receivers.shape[0]
    bands, points = venue.omegas.shape
    power = np.zeros((count, bands))
    for first in range(0, count, BLOCK):
        block = venue.receivers[first:first + BLOCK]
        # Receiver minus speaker: the pistons look along x and are not turned.
        dx = block[:, 0:1] - venue.speakers[:, 0]
        dy = block[:, 1:2] - venue.speakers[:, 1]
        dz = block[:, 2:3] - venue.speakers[:, 2]
        r = np.sqrt(dx * dx + dy * dy + dz * dz)
        sin_theta = np.sqrt(dy * dy + dz * dz) / r
        for n in range(bands):
            for j in range(points):
                omega = venue.omegas[n, j]
                k = omega / venue.speed_of_sound
                amplitude = (0.05 * venue.radius * venue.radius * -0.5 * omega) * directivity(k * venue.radius * sin_theta) / r
                phase = np.pi / 2.0 - k * r
                # Real and imaginary parts apart: NumPy's real sine and cosine and real products are its fastest.
                p_re = amplitude * np.cos(phase)
                p_im = amplitude * np.sin(phase)
                chain = venue.chains[n, j]
                total_re = p_re @ chain.real - p_im @ chain.imag
                total_im = p_re @ chain.imag + p_im @ chain.real
                power[first:first + BLOCK, n] += venue.weights[n, j] * (total_re * total_re + total_im * total_im)
    return 10.0 * np.log10(np.maximum(power / 4e-10, 2.2250738585072014e-308))


def timed_levels(venue):
    start = time.perf_counter()
    result = levels(venue)
    return time.perf_counter() - start, result


def benchmark_times(benchmark):
    """(wall, process CPU) seconds of the distribution cases, by name, from one run of the benchmark."""
    run = subprocess.run([benchmark, "--benchmark_filter=Distribution", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True)
    return {b["name"].split("/iterations")[0]: (b["real_time"], b["cpu_time"])
            for b in json.loads(run.stdout)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("benchmark", nargs="?", help="the simulationrequests_benchmarks executable")
    parser.add_argument("--venue", help="a venue written before: evaluate it alone")
    args = parser.parse_args()
    if not args.venue and not args.benchmark:
        parser.error("give the benchmark executable or --venue FILE")

    if args.venue:
        seconds, result = timed_levels(Venue(args.venue))
        print(f"numpy: {seconds:.2f} s on one thread")
        return

    load = os.getloadavg()[0]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "venue.bin")
        subprocess.run([args.benchmark, "--write_venue=" + path], check=True)
        venue = Venue(path)
    times = benchmark_times(args.benchmark)
    seconds, result = timed_levels(venue)
    kernel = times["audienceDistribution/threads:1"][0]
    plain = times["plainDistribution/threads:1"][0]
    difference = float(np.max(np.abs(result - venue.levels)))
    print(f"load average (1 min): {load:.1f} at the start, {os.getloadavg()[0]:.1f} at the end")
    for name in ("audienceDistribution", "plainDistribution"):
        (one, one_cpu), (all_, all_cpu) = times[name + "/threads:1"], times[name + "/threads:0"]
        print(f"{name:22} 1 thread {one:7.2f} s, all threads {all_:6.2f} s ({one / all_:.1f}x);"
              f" process CPU {one_cpu:.2f} s and {all_cpu:.2f} s")
    print(f"{'numpy':22} 1 thread {seconds:7.2f} s (blocks of {BLOCK}; largest difference to the distribution"
          f" {difference:.2g} dB)")
    print(f"one thread: distribution / plain {kernel / plain:.2f}, distribution / numpy {kernel / seconds:.2f},"
          f" plain / numpy {plain / seconds:.2f}")


if __name__ == "__main__":
    main()
