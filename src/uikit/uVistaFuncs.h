#pragma once

// The font rule of the program's windows: on Windows Vista and later every window takes
// "Segoe UI" one point larger, or "Tahoma" where Segoe UI is missing. On other systems the
// rule is not applied and windows keep their designed fonts.

class QWidget;

/// True on Windows Vista or later; always false elsewhere.
bool IsWindowsVistaOrLater();

/// Applies the font rule to `form`: a font already named "Segoe UI" is kept; otherwise the
/// window takes "Segoe UI" one point larger when that family resolves, else "Tahoma" at the
/// same size.
void SetVistaFonts(QWidget *form);

/// What every window does in its creation: the rule, where it applies.
void ApplyFontRule(QWidget *form);
