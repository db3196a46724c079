#pragma once

// The landscape filter: the landscapes of the category tree with a tick for those to show and
// a swatch of each one's colour. The colours of the selected rows can be changed (the pop-up
// menu, a double-click on a swatch) or set back to the colours the dataset came with.

#include "legend/uLegendFilterBase.h"

#include <functional>
#include <optional>

class QAction;

class TLegendFilterLandscapes : public TLegendFilterBase {
    Q_OBJECT
public:
    /// The colour text the dataset gave a landscape; nothing when it has none.
    using DefaultColourOf = std::function<std::optional<QString>(const QString &key)>;

    static constexpr int kVisibleColumn = 0;
    static constexpr int kColourColumn = 1;
    static constexpr int kCategoryColumn = 2;

    /// The colour objects of `all` are changed in place when the user changes a colour.
    TLegendFilterLandscapes(QWidget *parent, const QStringList &ticked, const std::vector<TCategoryColour> &all,
                            DefaultColourOf defaultColour, std::shared_ptr<TLegendDialogs> dialogs = {});

    QAction *changeColoursAction() const { return aChangeColours; }
    QAction *defaultColoursAction() const { return aDefaultColours; }
    QPushButton *defaultColoursButton() const { return btnDefaultColours; }

    /// "Change Colours for selected categories...": the colour dialog, starting at the first
    /// selected row's colour; its answer becomes the colour of every selected row.
    void ChangeColoursExecute();
    /// "Default Colours": every selected row takes back the colour the dataset gave it.
    void DefaultColoursExecute();

protected:
    void TreeClicked() override;

private:
    void RepaintRows();

    DefaultColourOf FDefaultColour;
    bool FDiffersFromDefault = false;
    QAction *aChangeColours = nullptr;
    QAction *aDefaultColours = nullptr;
    QPushButton *btnDefaultColours = nullptr;
};
