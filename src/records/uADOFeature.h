#pragma once

// The queries of one feature record window: the dated finds the chart draws, the finds and the
// samples its grids show. One instance per window; every query reads the connection of the
// database module and takes the feature number as its parameter.

#include "projects/uADOModule.h"

#include <QObject>

class TADOFeature : public QObject {
    Q_OBJECT
public:
    /// Queries on `module`'s connection (the module must outlive this object).
    explicit TADOFeature(TADOModule &module, QObject *parent = nullptr);
    ~TADOFeature() override;

    /// Sets the feature number of all three queries (each is opened by its tab).
    void setFeature(int feature);

    data::DataQuery ADOFeatureDates;   ///< parameter ":aFeature", set by position
    data::DataQuery ADOFeatureFinds;   ///< parameter aFeature
    data::DataQuery ADOFeatureSamples; ///< parameter aFeature

    /// The grid columns of the finds and the samples, in their order, with titles and widths.
    static const std::vector<TPersistentField> &findsFields();
    static const std::vector<TPersistentField> &samplesFields();

    /// Opens the finds / samples query (unless open) and gives its fields their titles,
    /// widths and display texts: an empty Material reads "No finds from this context", an
    /// empty Sample Type "No samples from this context", memos their preview.
    data::Recordset &openFinds();
    data::Recordset &openSamples();
};
