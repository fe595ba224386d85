/*
 * Saves bytes to a file the user picks and reports what goes wrong. run() is the whole path:
 * askPath() gets a location, the caller's function makes the bytes, and write() saves them and
 * passes an error text to showFailure(). The dialog and the failure box are stored as functions,
 * which the constructor fills with the Qt ones.
 */
#include "app/ui/file_export.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace quib::ui {

QByteArray csvField(const QString& text) {
    QByteArray field = text.toUtf8();
    // The text a "b" becomes "a ""b""", while plain ab stays as it is. Looking at single bytes
    // works because UTF-8 never uses these ASCII values inside a longer character.
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace("\"", "\"\"") + '"';
    return field;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Read before the write is cancelled, so that the message gives the reason the write
        // itself failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        // Both texts go into a single arg() call, so a %2 within the path is not taken for a
        // placeholder.
        return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, reason);
    }
    // Until this succeeds, a file already at path keeps its old content.
    if (!file.commit()) return QStringLiteral("Could not save \u201c%1\u201d: %2").arg(shown, file.errorString());
    return std::nullopt;
}

FileExport::FileExport()
    : m_askPath([](QWidget* parent, const QString& suggested) {
          return QFileDialog::getSaveFileName(parent, QStringLiteral("Export CSV"), suggested,
                                              QStringLiteral("CSV files (*.csv)"));
      }),
      m_showFailure([](QWidget* parent, const QString& message) {
          // The message holds the chosen path and the system's error text: shown as they are.
          auto* box =
              new QMessageBox(QMessageBox::Warning, QStringLiteral("Export failed"), message, QMessageBox::Ok, parent);
          box->setTextFormat(Qt::PlainText);
          box->setAttribute(Qt::WA_DeleteOnClose);
          // Returns at once, so write() can answer false while the box is still on screen.
          box->open();
      }) {}

std::optional<QString> FileExport::askPath(QWidget* parent, const QString& fileName) const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no function set, the result is the same as when the user cancels.
    const QString path = m_askPath ? m_askPath(parent, QDir(folder).filePath(fileName)) : QString();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

bool FileExport::write(QWidget* parent, const QString& path, const QByteArray& bytes) const {
    const auto error = writeFileAtomically(path, bytes);
    if (error) showFailure(parent, *error);
    return !error;
}

void FileExport::showFailure(QWidget* parent, const QString& message) const {
    if (m_showFailure) m_showFailure(parent, message);
}

void FileExport::run(QWidget* parent, const QString& fileName, const std::function<QByteArray()>& makeBytes) const {
    // The bytes are made only once a path is chosen, so cancelling costs no work.
    if (const auto path = askPath(parent, fileName)) write(parent, *path, makeBytes());
}

}  // namespace quib::ui
