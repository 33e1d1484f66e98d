#pragma once

// What the window's tests share: a dialog provider that answers from a script, a
// recorder of message boxes, and small game-data files.

#include "DialogProvider.h"
#include "RgdWriter.h"
#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Answers each file dialog with the next scripted answer (a path, or none for Cancel)
// and records what was asked and which error boxes were shown.
class TScriptedDialogs : public TDialogProvider {
public:
    std::optional<QString> ExecuteFileDialog(const TFileDialogSettings& dialog, QWidget*) override
    {
        asked << dialog.name;
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
    void ShowException(const QString& message, QWidget*) override { errors << message; }

    void Choose(const std::string& path) { answers.push_back(QString::fromStdString(path)); }
    void Cancel() { answers.push_back(QString()); }

    std::deque<QString> answers; // a null text stands for Cancel
    QStringList asked;
    QStringList errors;
};

using TBox = std::pair<std::string, std::string>; // text, caption

// Records every message box of the data classes and the window while it lives.
class TBoxRecorder {
public:
    TBoxRecorder()
        : hook_([this](const std::string& text, const std::string& caption) { boxes.emplace_back(text, caption); })
    {
    }
    std::vector<TBox> boxes;

    // The boxes other than the dictionary warning, which every Open RGD in a folder
    // without RGD_DIC.TXT shows first.
    std::vector<TBox> Others() const
    {
        std::vector<TBox> others;
        for (const auto& box : boxes)
            if (box != TBox("Could not load RGD dictionary, sorry.", "Warning")) others.push_back(box);
        return others;
    }

private:
    ScopedMessageBoxHook hook_;
};

namespace fixtures {

using namespace rgdwriter;

// A document of one float, 2.5, and one nested table with a reference and a string.
inline std::string Small()
{
    return File(Table()
                    .Float(0x11, 2.5f)
                    .Nested(0x22, Table().String(0x49D60FAE, "shared/base").String(0x33, "Rifle"))
                    .Bool(0x66, 0));
}

// A document of one string value, to tell two documents apart.
inline std::string Other()
{
    return File(Table().String(0x77, "second"));
}

} // namespace fixtures
