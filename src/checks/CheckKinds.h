#pragma once

// The kinds of problem a check of a dataset reports, in the order a report lists them: each
// with a stable identifier (for scripts and saved reports), a title and a one-line explanation.

#include <QString>

#include <vector>

namespace checks {

struct CheckKind {
    QString id;
    QString title;
    QString explanation;
};

namespace kinds {
inline const QString FindWithoutContext = QStringLiteral("find-without-context");
inline const QString SampleWithoutContext = QStringLiteral("sample-without-context");
inline const QString ContextWithoutGroup = QStringLiteral("context-without-group");
inline const QString GroupWithoutFeature = QStringLiteral("group-without-feature");
inline const QString InterventionWithoutShape = QStringLiteral("intervention-without-shape");
inline const QString ShapeWithoutIntervention = QStringLiteral("shape-without-intervention");
inline const QString FeatureWithoutShape = QStringLiteral("feature-without-shape");
inline const QString ShapeWithoutFeature = QStringLiteral("shape-without-feature");
inline const QString PhotographFileMissing = QStringLiteral("photograph-file-missing");
inline const QString SectionFileMissing = QStringLiteral("section-file-missing");
inline const QString ImageFileUnlisted = QStringLiteral("image-file-unlisted");
inline const QString ImageFileUndecodable = QStringLiteral("image-file-undecodable");
inline const QString DateNotInVocabulary = QStringLiteral("date-not-in-vocabulary");
inline const QString DateRangeReversed = QStringLiteral("date-range-reversed");
inline const QString GroupRankRepeated = QStringLiteral("group-rank-repeated");
inline const QString FeatureNumberRepeated = QStringLiteral("feature-number-repeated");
inline const QString GroupNumberRepeated = QStringLiteral("group-number-repeated");
inline const QString ContextNumberRepeated = QStringLiteral("context-number-repeated");
inline const QString FindNumberRepeated = QStringLiteral("find-number-repeated");
inline const QString SampleNumberRepeated = QStringLiteral("sample-number-repeated");
inline const QString LayerFileMissing = QStringLiteral("layer-file-missing");
inline const QString LayerFileUnreadable = QStringLiteral("layer-file-unreadable");
inline const QString CategoryValueUnused = QStringLiteral("category-value-unused");
inline const QString TableUnreadable = QStringLiteral("table-unreadable");
inline const QString CategoryTreeUnreadable = QStringLiteral("category-tree-unreadable");
} // namespace kinds

/// Every kind, in report order.
const std::vector<CheckKind> &allKinds();
/// The kind with identifier `id`; null for an unknown one.
const CheckKind *kindOf(const QString &id);
/// The position of `id` in report order (allKinds().size() for an unknown one).
int kindOrder(const QString &id);

} // namespace checks
