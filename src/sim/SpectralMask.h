// How a transmitter's power spreads over frequency, and how much of it a receiver band
// collects: the 802.11 OFDM transmit spectral mask for Wi-Fi, a flat block for the rest.
#pragma once

namespace wabrin {

// The mask's level in dB relative to the centre at offsetMHz from the centre, for a
// block of 20, 40 or 80 MHz; minus infinity beyond 1.5 x the width, where it ends.
//   20 MHz (OFDM PHY):  0 dBr to 9 MHz, -20 at 11, -28 at 20, -40 at 30
//   40 MHz (HT PHY):    0 dBr to 19 MHz, -20 at 21, -28 at 40, -45 at 60
//   80 MHz (VHT PHY):   0 dBr to 39 MHz, -20 at 41, -28 at 80, -40 at 120
// and linear in dB between those points.
double OfdmMaskDbr(double offsetMHz, int widthMHz);

// The share (0..1) of the power of a Wi-Fi block at centreMHz that lies in [loMHz, hiMHz],
// its spectrum taken at the mask.
double OfdmShareIn(double centreMHz, int widthMHz, double loMHz, double hiMHz);
// The same for a flat spectrum widthMHz wide.
double FlatShareIn(double centreMHz, double widthMHz, double loMHz, double hiMHz);

} // namespace wabrin
