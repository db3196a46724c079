#pragma once

// The legend's part of the main window for tests: a session, the category tree view with its
// model, the legend's commands and the thematic display, with the colour dialog and message
// boxes answered by the test. Also helpers to act on the modal windows the commands open.

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "legend/uLegendActions.h"
#include "legend/uLegendTreeModel.h"
#include "legend/uThematicDisplay.h"
#include "projects/DatasetSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

namespace legendtest {

struct LegendHost;

/// The legend's dialogs, answered from the host's fields.
class Answers : public TLegendDialogs {
public:
    explicit Answers(LegendHost &host) : m_host(host) {}
    QColor chooseColour(const QColor &initial, QWidget *) override;
    void showMessage(const QString &text, QWidget *) override;

private:
    LegendHost &m_host;
};

struct LegendHost {
    DatasetSession session;
    QWidget window;
    QTreeView *tree = new QTreeView(&window);
    TLegendTreeModel model{session.categoryTree()};
    TLegendActions actions{session};
    std::unique_ptr<TThematicDisplay> display;
    QList<QColor> colourInitials; ///< the colours the colour dialog started at
    QColor colourAnswer;          ///< the colour dialog's answer; invalid: cancel
    QStringList messages;

    explicit LegendHost(const QString &settingsFolder = {})
    {
        tree->setModel(&model);
        display = std::make_unique<TThematicDisplay>(session, *tree, model, actions);
        display->SetDialogs(std::make_shared<Answers>(*this));
        if (!settingsFolder.isEmpty())
            display->SetSettingsFolder(settingsFolder);
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
    }

    /// Adds an in-memory vector layer of `type` with `sections` sections in all.
    gis::GisLayerVector &addLayer(const QString &name, gis::GisShapeType type, int sections = 1)
    {
        auto layer = std::make_unique<gis::GisLayerVector>(QString(), name);
        layer->setUseConfig(false);
        layer->setDefaultShapeType(type);
        for (int i = 1; i < sections; ++i)
            layer->sections().add().legend = QStringLiteral("class %1").arg(i);
        return *static_cast<gis::GisLayerVector *>(session.map().add(std::move(layer)));
    }
};

inline QColor Answers::chooseColour(const QColor &initial, QWidget *)
{
    m_host.colourInitials << initial;
    return m_host.colourAnswer;
}

inline void Answers::showMessage(const QString &text, QWidget *)
{
    m_host.messages << text;
}

/// Runs `act` on the modal window once it is shown (the command that shows it is running its
/// event loop then). Gives up after about five seconds, so that a window that never opened
/// leaves nothing behind for the next test.
inline void whenModal(std::function<void(QWidget &)> act)
{
    auto poll = std::make_shared<std::function<void()>>();
    auto tries = std::make_shared<int>(0);
    *poll = [act = std::move(act), weak = std::weak_ptr(poll), tries]() {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            act(*modal);
            return;
        }
        if (++*tries < 500) {
            if (const auto again = weak.lock())
                QTimer::singleShot(10, [again]() { (*again)(); });
        }
    };
    QTimer::singleShot(0, [poll]() { (*poll)(); });
}

/// The middle of the tick box of `index`'s cell in `view`, where the user clicks it.
inline QPoint tickBox(const QAbstractItemView &view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
}

inline void clickTick(QAbstractItemView &view, const QModelIndex &index)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tickBox(view, index));
}

/// A click in the middle of the cell, with `modifiers`.
inline void clickCell(QAbstractItemView &view, const QModelIndex &index, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
}

} // namespace legendtest
