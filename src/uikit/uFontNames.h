#pragma once

#include <QStringList>

/// The font names a user can choose from: every family the font database lists that writes
/// the Latin alphabet (no symbol fonts, no math fonts such as TeX's cmex10), and each of
/// the Windows core fonts "Arial", "Times New Roman" and "Courier New" that this system
/// provides through a metric-compatible substitute (Liberation Sans, Serif and Mono, or Arimo,
/// Tinos and Cousine, as fontconfig maps them). Datasets and the program name those fonts, and
/// a font so named draws with its substitute; sorted without regard to case.
QStringList ScreenFontNames();
