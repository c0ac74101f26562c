/*
 * Builds two dialogs from layouts in the resource package: the viewer for the conversion report
 * and the about box. ShowConversionLog gets the report's path, reads it through ConversionReport,
 * shows it and removes it once the user accepts. Controls are found by object name, which is their
 * number as text, and a missing one is skipped.
 */
#include "app/main/html_log_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStyle>

#include <filesystem>

#include "app/kit/resource_package.h"
#include "common/library.h"

namespace vdmain {

CClosedBrowser::CClosedBrowser(QWidget* parent) : QTextBrowser(parent) {
    // A click on a link neither navigates here nor opens another program.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
}

// Returns nothing for each request, so images and style sheets named by the report's HTML are not
// loaded.
QVariant CClosedBrowser::loadResource(int, const QUrl&) { return {}; }

CHtmlLogDlg::CHtmlLogDlg(const vdkit::ResourcePackage& package, const QString& html, unsigned messageId,
                         unsigned captionId, QWidget* parent)
    : QDialog(parent) {
    QWidget* content = package.loadDialog(kTemplate, this);
    const QString caption = captionId ? package.string(captionId) : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Veradynite") : caption);
    if (!content) return;
    if (auto* icon = content->findChild<QLabel*>(QString::number(kIcon)))
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    if (auto* text = content->findChild<QLabel*>(QString::number(kText))) {
        // Keeps the label from reading markup in the message.
        text->setTextFormat(Qt::PlainText);
        text->setText(package.string(messageId));
    }
    if (QWidget* host = content->findChild<QWidget*>(QString::number(kBrowser))) {
        // The host widget owns the browser and deletes it.
        browser_ = new CClosedBrowser(host);
        browser_->setObjectName(QString::number(kBrowser));
        browser_->setHtml(html);
        auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser_);
    }
    if (auto* ok = content->findChild<QAbstractButton*>(QString::number(kOk)))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

void CHtmlLogDlg::ShowConversionLog(const vdkit::ResourcePackage& package, QWidget* parent) {
    char path[261] = {};
    if (GetCmdConvertLogFile(path) != 1) return;
    const std::filesystem::path file(path);
    std::optional<ConversionReport> report = ConversionReport::open(file.parent_path(), file.filename().string());
    if (!report) return;
    CHtmlLogDlg dialog(package, QString::fromUtf8(report->html()), kMessage, 0, parent);
    // Without a browser the report could not be seen, so it is neither shown nor removed.
    if (!dialog.browser()) return;
    // Closing the dialog in another way than OK keeps the file.
    if (dialog.exec() == QDialog::Accepted) report->remove();
}

CAboutDlg::CAboutDlg(const vdkit::ResourcePackage& package, QWidget* parent) : QDialog(parent) {
    QWidget* content = package.loadDialog(kTemplate, this);
    if (!content) return;
    if (auto* ok = content->findChild<QAbstractButton*>(QStringLiteral("1")))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

}  // namespace vdmain
