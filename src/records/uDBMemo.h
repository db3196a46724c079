#pragma once

// The memo viewer: a long memo text of the record browser's grid, in a box of its own.
// Edits made in the box are discarded when it closes.

#include <QDialog>

class QPlainTextEdit;

class TfrmMemo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMemo(QWidget *owner = nullptr);

    QPlainTextEdit *Memo1;
};
