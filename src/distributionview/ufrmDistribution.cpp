/*
 * Shows the controls for one DistributionRequest and reads them back into a request. The
 * constructor fills the boxes, copies the initial request into them, and only then connects the
 * signals and runs updateControls() once. Each choice box stores its enum values as integers
 * beside the texts, so addItem(), choose() and valueOf() work by value and never by position or
 * caption. updateControls() decides which controls apply to the chosen records, unit and style,
 * while request() reads every control, enabled or not.
 */
#include "distributionview/ufrmDistribution.h"

#include "uikit/uHelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace distribution;

namespace {

// The enum travels as an int in the item's data; valueOf() and choose() depend on that same
// conversion.
template <typename T>
void addItem(QComboBox *box, const QString &text, T value)
{
    box->addItem(text, int(value));
}

// A box with no current entry gives an invalid QVariant, which reads as 0 and so becomes the
// enum's zero value.
template <typename T>
T valueOf(const QComboBox *box)
{
    return T(box->currentData().toInt());
}

// findData() gives -1 for a value the box does not list; max() turns that into 0, so the first
// entry is the fallback and its place in the list matters.
template <typename T>
void choose(QComboBox *box, T value)
{
    box->setCurrentIndex(std::max(0, box->findData(int(value))));
}

} // namespace

TfrmDistribution::TfrmDistribution(const DistributionRequest &initial, const QString &selectionText, QWidget *parent)
    : QDialog(parent), m_initial(initial)
{
    setObjectName(QStringLiteral("frmDistribution"));
    setWindowTitle(QStringLiteral("Distribution"));
    help::setHelpContext(this, help::DistributionWindow);
    lblSelection = new QLabel(selectionText, this);
    lblSelection->setObjectName(QStringLiteral("lblSelection"));
    lblSelection->setWordWrap(true);

    cboRecords = new QComboBox(this);
    cboRecords->setObjectName(QStringLiteral("cboRecords"));
    addItem(cboRecords, QStringLiteral("Finds"), RecordKind::Find);
    addItem(cboRecords, QStringLiteral("Samples"), RecordKind::Sample);
    cboUnit = new QComboBox(this);
    cboUnit->setObjectName(QStringLiteral("cboUnit"));
    addItem(cboUnit, QStringLiteral("Feature"), UnitKind::Feature);
    addItem(cboUnit, QStringLiteral("Intervention"), UnitKind::Intervention);
    addItem(cboUnit, QStringLiteral("Square grid"), UnitKind::Grid);
    edCellSize = new QDoubleSpinBox(this);
    edCellSize->setObjectName(QStringLiteral("edCellSize"));
    // The spin box clamps what it is given: an initial cell size of 0 would show, and be returned,
    // as 0.1.
    edCellSize->setRange(0.1, 10000);
    edCellSize->setDecimals(1);
    edCellSize->setSuffix(QStringLiteral(" m"));
    cboMeasure = new QComboBox(this);
    cboMeasure->setObjectName(QStringLiteral("cboMeasure"));
    addItem(cboMeasure, QStringLiteral("Number of records"), Measure::Count);
    addItem(cboMeasure, QStringLiteral("Sum of Object Count"), Measure::Objects);
    addItem(cboMeasure, QStringLiteral("Sum of Weight"), Measure::Weight);
    cboStyle = new QComboBox(this);
    cboStyle->setObjectName(QStringLiteral("cboStyle"));
    addItem(cboStyle, QStringLiteral("Graduated colours"), MapStyle::Graduated);
    addItem(cboStyle, QStringLiteral("Proportional symbols"), MapStyle::Proportional);
    addItem(cboStyle, QStringLiteral("Density surface"), MapStyle::Density);
    cboMethod = new QComboBox(this);
    cboMethod->setObjectName(QStringLiteral("cboMethod"));
    addItem(cboMethod, QStringLiteral("Natural breaks"), ClassMethod::NaturalBreaks);
    addItem(cboMethod, QStringLiteral("Quantiles"), ClassMethod::Quantile);
    addItem(cboMethod, QStringLiteral("Equal interval"), ClassMethod::EqualInterval);
    spnClasses = new QSpinBox(this);
    spnClasses->setObjectName(QStringLiteral("spnClasses"));
    spnClasses->setRange(kMinClasses, kMaxClasses);
    cboRamp = new QComboBox(this);
    cboRamp->setObjectName(QStringLiteral("cboRamp"));
    // The swatch is 48 pixels wide for six colours of 8 pixels: the last one, i = 5, fills 40 to
    // 47. A new pixmap starts with undefined content, so the bands have to cover it fully; change
    // the width, the count and the step together.
    for (ColourRamp ramp : allRamps()) {
        QPixmap swatch(48, 12);
        QPainter painter(&swatch);
        const QList<QColor> colours = rampColours(ramp, 6);
        for (int i = 0; i < colours.size(); ++i)
            painter.fillRect(i * 8, 0, 8, 12, colours[i]);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        cboRamp->addItem(QIcon(swatch), rampName(ramp), int(ramp));
    }
    cboRamp->setIconSize(QSize(48, 12));
    chkEmpty = new QCheckBox(QStringLiteral("Draw units that hold nothing as outlines"), this);
    chkEmpty->setObjectName(QStringLiteral("chkEmpty"));
    edBandwidth = new QDoubleSpinBox(this);
    edBandwidth->setObjectName(QStringLiteral("edBandwidth"));
    edBandwidth->setRange(0, 100000);
    edBandwidth->setDecimals(1);
    edBandwidth->setSuffix(QStringLiteral(" m"));
    // Qt shows this text instead of the number at the minimum, so a bandwidth of 0 reads "From the
    // data" and request() returns 0. With one decimal, an initial 0.04 is rounded to 0 and reads
    // the same way.
    edBandwidth->setSpecialValueText(QStringLiteral("From the data"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Records:"), cboRecords);
    form->addRow(QStringLiteral("Unit:"), cboUnit);
    form->addRow(QStringLiteral("Square size:"), edCellSize);
    form->addRow(QStringLiteral("Measure:"), cboMeasure);
    form->addRow(QStringLiteral("Style:"), cboStyle);
    form->addRow(QStringLiteral("Classes by:"), cboMethod);
    form->addRow(QStringLiteral("Number of classes:"), spnClasses);
    form->addRow(QStringLiteral("Colour ramp:"), cboRamp);
    form->addRow(QString(), chkEmpty);
    form->addRow(QStringLiteral("Bandwidth:"), edBandwidth);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSelection);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The values go in before the signals are connected, so updateControls() does not run while
    // some boxes still stand at their first entry.
    choose(cboRecords, initial.records);
    choose(cboUnit, initial.unit);
    edCellSize->setValue(initial.cellSize);
    choose(cboMeasure, initial.measure);
    choose(cboStyle, initial.style);
    choose(cboMethod, initial.method);
    spnClasses->setValue(initial.classes);
    choose(cboRamp, initial.ramp);
    chkEmpty->setChecked(initial.showEmpty);
    edBandwidth->setValue(initial.bandwidth);

    // Only these three boxes decide what the others allow. Measure and method are not watched,
    // because no control's state depends on them.
    for (QComboBox *box : {cboRecords, cboUnit, cboStyle})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmDistribution::updateControls);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateControls();
}

void TfrmDistribution::updateControls()
{
    const bool samples = valueOf<RecordKind>(cboRecords) == RecordKind::Sample;
    const MapStyle style = valueOf<MapStyle>(cboStyle);
    const UnitKind unit = valueOf<UnitKind>(cboUnit);
    const bool density = style == MapStyle::Density;
    // Samples carry no object count or weight, nor coordinates of their own.
    if (samples && valueOf<Measure>(cboMeasure) != Measure::Count)
        choose(cboMeasure, Measure::Count);
    // A disabled box is still read by request(), which is why the measure is moved to Count first
    // and not merely locked. Going back to finds unlocks it but leaves it at Count.
    cboMeasure->setEnabled(!samples);
    if (samples && density)
        choose(cboStyle, MapStyle::Graduated);
    // Greying the entry only stops the user from picking it; code can still select it, as the
    // constructor does when the initial request asks for it. The entry stays in the list, so
    // findData() still finds it here.
    if (auto *model = qobject_cast<QStandardItemModel *>(cboStyle->model()))
        model->item(cboStyle->findData(int(MapStyle::Density)))->setEnabled(!samples);
    cboUnit->setEnabled(!density);
    // For graduated finds on a square grid, the square size, method and class count are open,
    // while the empty-unit outlines and the bandwidth are closed.
    edCellSize->setEnabled(!density && unit == UnitKind::Grid);
    cboMethod->setEnabled(style == MapStyle::Graduated);
    // The class count stays open for a density surface too; only proportional symbols close it.
    spnClasses->setEnabled(style != MapStyle::Proportional);
    chkEmpty->setEnabled(!density && unit != UnitKind::Grid);
    edBandwidth->setEnabled(density);
}

// Values of disabled controls are returned as they stand, for example a square size while the unit
// is Feature. They are thus remembered when the caller passes this request to the next window.
DistributionRequest TfrmDistribution::request() const
{
    // Starting from the initial request carries through the fields that have no control here, such
    // as the query text. A new field of the request needs a line below only if it gets a control.
    DistributionRequest r = m_initial;
    r.records = valueOf<RecordKind>(cboRecords);
    r.unit = valueOf<UnitKind>(cboUnit);
    r.cellSize = edCellSize->value();
    r.measure = valueOf<Measure>(cboMeasure);
    r.style = valueOf<MapStyle>(cboStyle);
    r.method = valueOf<ClassMethod>(cboMethod);
    r.classes = spnClasses->value();
    r.ramp = valueOf<ColourRamp>(cboRamp);
    r.showEmpty = chkEmpty->isChecked();
    r.bandwidth = edBandwidth->value();
    return r;
}
