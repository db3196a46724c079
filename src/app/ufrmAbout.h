#pragma once

// The about box: the program's name and emblem, the viewer's version and the open dataset's
// database version, the ownership notices of the data and the software, and the notices page
// of the components the program is built with. Made once; shown modally on demand.

#include <QDialog>

#include <functional>

class QLabel;
class QTextBrowser;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    /// `databaseVersion` gives the open dataset's database version each time the box is shown
    /// (0 or less: none); `fileVersion` is the program's four-part version (empty: none).
    TfrmAbout(std::function<int()> databaseVersion, const QString &fileVersion, QWidget *owner = nullptr);

    /// "Viewer version: " and the version ("0" when there is none), then " and DB version: "
    /// and the database version when it is above 0.
    static QString VersionText(const QString &fileVersion, int databaseVersion);

    QLabel *versionLabel() const { return lblVersion; }
    QTextBrowser *notices() const { return RichEdit1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();

    std::function<int()> m_databaseVersion;
    QString m_fileVersion;

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label2 = nullptr;
    QTextBrowser *RichEdit1 = nullptr;
    QLabel *Label4 = nullptr;
};
