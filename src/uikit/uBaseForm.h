#pragma once

#include <QWidget>

/// The base of the program's small record and filter windows: a window of its own in the
/// program's small font.
class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);
};
