#pragma once

// Dividing the values of a distribution's units into classes: equal intervals, quantiles or
// natural breaks (the Jenks optimisation), 3 to 9 classes. A class k holds the values above the
// upper bound of class k - 1 up to its own upper bound; the first class starts at the smallest
// value. Fewer classes come out than asked for when the values have fewer distinct values (one
// class when every value is the same, none when there is no value).

#include <QString>

#include <optional>
#include <vector>

namespace distribution {

enum class ClassMethod { EqualInterval, Quantile, NaturalBreaks };

inline constexpr int kMinClasses = 3;
inline constexpr int kMaxClasses = 9;

/// The classes of a set of values.
struct Classes {
    double minimum = 0;          ///< the smallest value classified
    std::vector<double> upper;   ///< the upper bound of each class, ascending; the last is the largest value
    int nullCount = 0;           ///< values that were Null and took no class
    bool whole = false;          ///< every value and every bound is a whole number

    int count() const { return int(upper.size()); }
    /// The class (1 .. count()) of `value`; 0 when there is no class.
    int classOf(double value) const;
    /// The lower bound of class `k` (1-based): the smallest value for the first class, else the
    /// upper bound of the class below.
    double lowerOf(int k) const { return k <= 1 ? minimum : upper[std::size_t(k - 2)]; }
    /// "lower – upper" of class `k`, the text the legend, the print and the exported attributes
    /// show; a class of one value shows that value alone. Of whole numbers, a class above the
    /// first starts at the whole number after the bound below it ("1 – 3", "4 – 7").
    QString rangeText(int k) const;
};

/// Divides `values` (Nulls are left out and counted) into up to `classes` classes by `method`;
/// `classes` is brought into 3 .. 9.
Classes classify(const std::vector<std::optional<double>> &values, ClassMethod method, int classes);
Classes classify(const std::vector<double> &values, ClassMethod method, int classes);

/// The upper bounds of the natural breaks of `sorted` (ascending) into at most `classes` classes:
/// the division that makes the sum of squared deviations from the class means smallest. Exact;
/// work grows with the square of the number of distinct values, so more than a few thousand
/// distinct values are first gathered into that many groups of neighbouring values.
std::vector<double> naturalBreaks(const std::vector<double> &sorted, int classes);

/// A value as the legend shows it: whole numbers without decimals, others with at most two.
QString numberText(double value);

/// The name of a method as the dialog and the command line spell it ("equal", "quantile", "breaks").
QString methodKey(ClassMethod method);
std::optional<ClassMethod> methodFromKey(const QString &key);

} // namespace distribution
