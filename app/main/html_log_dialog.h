#pragma once
// The dialog that shows the command-line tool's conversion report at start, and the About dialog.
// The report is shown as text of its own: no scripts, no pictures or pages from outside, no link
// followed.
#include <QDialog>
#include <QTextBrowser>

#include <optional>

#include "app/main/conversion_report.h"

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

// A browser that loads nothing beyond the text it was given.
class CClosedBrowser final : public QTextBrowser {
public:
    explicit CClosedBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class CHtmlLogDlg final : public QDialog {
public:
    static constexpr unsigned kTemplate = 452, kIcon = 1104, kText = 1105, kBrowser = 1181, kOk = 8;
    static constexpr unsigned kMessage = 900;

    // captionId 0: the application's name.
    CHtmlLogDlg(const vdkit::ResourcePackage& package, const QString& html, unsigned messageId = kMessage,
                unsigned captionId = 0, QWidget* parent = nullptr);
    CClosedBrowser* browser() const { return browser_; }

    // A pending report of the tool: shown, and removed when the dialog ends with OK.
    static void ShowConversionLog(const vdkit::ResourcePackage& package, QWidget* parent = nullptr);

private:
    CClosedBrowser* browser_ = nullptr;
};

class CAboutDlg final : public QDialog {
public:
    static constexpr unsigned kTemplate = 450, kPage = 1186;
    explicit CAboutDlg(const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
};

}  // namespace vdmain
