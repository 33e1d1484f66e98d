/*
 * Moves whole files between disk and memory as raw bytes, opened without QIODevice::Text so that
 * no line break is converted, and turns a failed step into an EFileError with Qt's reason.
 */
#include "TextFiles.h"

#include "AppErrors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

std::string ReadTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(Shown(path), file.errorString()).toStdString());
    std::string bytes;
    // The size only sets the reserve: a pipe or a /proc file can report 0, so the loop reads on
    // until read returns 0.
    const qint64 size = file.size();
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            throw EFileError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(Shown(path), file.errorString()).toStdString());
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

void WriteTextFile(const QString& path, std::string_view bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(Shown(path), file.errorString()).toStdString());
    const auto size = static_cast<qint64>(bytes.size());
    // A short write skips commit, and QSaveFile then discards its temporary file when it is
    // destroyed.
    if (file.write(bytes.data(), size) != size || !file.commit())
        throw EFileError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(Shown(path), file.errorString()).toStdString());
}
