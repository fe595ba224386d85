#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace quib::ui {

// A CSV field: one that holds a comma, a quote or a line break is quoted, its quotes doubled.
QByteArray csvField(const QString& text);

// Writes the bytes to path through a temporary file that replaces path only when
// everything was written, so a failed export leaves no half-written file behind.
// Answers a message the user can read when it fails.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Exporting a file the user chooses: a save dialog in the documents folder, the atomic
// write, and an "Export failed" box when the write fails. The dialog and the box can be
// replaced (tests answer the dialog and collect the failures).
class FileExport {
public:
    // Answers the chosen path, or an empty one when the user cancelled.
    using AskPath = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
    using ShowFailure = std::function<void(QWidget* parent, const QString& message)>;

    FileExport();

    void setAskPath(AskPath askPath) { m_askPath = std::move(askPath); }
    void setShowFailure(ShowFailure showFailure) { m_showFailure = std::move(showFailure); }

    // Asks where to save, suggesting fileName in the documents folder; none when cancelled.
    std::optional<QString> askPath(QWidget* parent, const QString& fileName) const;
    // Writes the file; a failure is shown. Answers whether the file was written.
    bool write(QWidget* parent, const QString& path, const QByteArray& bytes) const;
    // Shows a failure of the export that happened before the write (plain text).
    void showFailure(QWidget* parent, const QString& message) const;
    // Asks where, then writes what makeBytes gives; nothing when the user cancels.
    void run(QWidget* parent, const QString& fileName, const std::function<QByteArray()>& makeBytes) const;

private:
    AskPath m_askPath;
    ShowFailure m_showFailure;
};

}  // namespace quib::ui
