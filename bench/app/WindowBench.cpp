// The main window with large listings, on Qt's offscreen platform.
//
// OpenRgd: from the moment the Open RGD dialog hands over the chosen file to the moment the
// text area has been painted with the listing: the document created (its dictionary read),
// the file loaded, the listing made and put into the text area, the window repainted.
// Files: flat.rgd and nested.rgd of velkor-genbench (1,000,000 entries each) with its
// dictionary beside this program, and a file of 1,000 entries. Counters: lines listed and
// the process's peak resident memory so far (run one file per process, see run.sh, for
// the peak of each).
// With the million-line listing shown: scrolling to its end, typing a character there,
// Copy and the text of Save TXT, each until the window is repainted.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "BenchFiles.h"
#include "DialogProvider.h"
#include "MainFrm.h"
#include "RgdShapes.h"
#include "RgdWriter.h"
#include "gamedata/RgdFile.h"
#include "output/RgdListing.h"
#include "platform/ExePath.h"
#include "platform/Heap.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Chooses the given file and notes when it handed it over.
class TTimedDialogs : public TDialogProvider {
public:
    std::optional<QString> ExecuteFileDialog(const TFileDialogSettings&, QWidget*) override
    {
        handedOver = Clock::now();
        return path;
    }
    void ShowException(const QString& message, QWidget*) override { errors << message; }

    QString path;
    Clock::time_point handedOver;
    QStringList errors;
};

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void Write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The benchmark files, made once in a folder of their own.
class TBenchFiles {
public:
    TBenchFiles()
    {
        folder_ = std::filesystem::temp_directory_path() / ("velkor-bench-app-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    ~TBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string Path(const std::string& name)
    {
        const auto file = folder_ / name;
        if (!std::filesystem::exists(file)) {
            if (name == "flat.rgd")
                Write(file, genbench::FlatFile());
            else if (name == "nested.rgd")
                Write(file, genbench::NestedFile());
            else if (name == "shared-600.rgd")
                Write(file, rgdshapes::Shared600());
            else if (name == "deep-999.rgd")
                Write(file, rgdshapes::Deep());
            else
                Write(file, Thousand());
        }
        return file.string();
    }

private:
    // 1,000 entries: ten nested tables of a reference and 98 floats, bools and strings.
    static std::string Thousand()
    {
        using namespace rgdwriter;
        Table root;
        for (std::uint32_t t = 0; t < 10; ++t) {
            Table nested;
            nested.String(0x49D60FAE, "bench/table_" + std::to_string(t));
            for (std::uint32_t i = 0; i < 98; ++i) {
                const std::uint32_t key = genbench::Key(t * 100 + i);
                if (i % 3 == 0)
                    nested.Float(key, static_cast<float>(i) * 0.5f);
                else if (i % 3 == 1)
                    nested.Bool(key, i & 1);
                else
                    nested.String(key, "value " + std::to_string(i));
            }
            root.Nested(genbench::Key(5000 + t), nested);
        }
        return File(root);
    }

    std::filesystem::path folder_;
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

// Names for the keys of the 1,000-entry file.
std::string SmallDictionary()
{
    std::string text = "#RGD_DIC\r\n";
    char line[64];
    auto name = [&](std::uint32_t i) {
        std::snprintf(line, sizeof line, "0x%08X=%s\r\n", genbench::Key(i), genbench::KeyName(i).c_str());
        text += line;
    };
    for (std::uint32_t t = 0; t < 10; ++t) {
        name(5000 + t);
        for (std::uint32_t i = 0; i < 98; ++i) name(t * 100 + i);
    }
    return text;
}

// One window for all the benchmarks.
struct TWindow {
    TTimedDialogs dialogs;
    TMainForm form{dialogs};
    TWindow()
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) std::fprintf(stderr, "the window was not shown\n");
    }
};

// Made in main, after the application object and gone before it.
TWindow* theWindow = nullptr;

// Message boxes shown so far; none is really shown.
int boxesShown = 0;

TWindow& Window()
{
    return *theWindow;
}

double Lines(const TMainForm& form)
{
    double lines = 0;
    for (QTextBlock block = form.Memo->document()->firstBlock(); block.isValid(); block = block.next())
        lines += static_cast<double>(block.text().count(QChar::LineSeparator) + 1);
    return lines;
}

// Paints the window now, as the screen would show it.
void Repaint(TMainForm& form)
{
    QCoreApplication::processEvents();
    form.repaint();
}

void OpenRgd(benchmark::State& state, const std::string& name)
{
    TWindow& window = Window();
    window.dialogs.path = QString::fromStdString(Files().Path(name));
    for (auto _ : state) {
        window.form.BitBtnOpenRGD->click();
        Repaint(window.form);
        const auto shown = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - window.dialogs.handedOver).count());
        if (window.form.Memo->isHidden() || !window.dialogs.errors.isEmpty()) {
            state.SkipWithError("the listing was not shown");
            break;
        }
    }
    state.counters["lines"] = Lines(window.form);
    state.counters["peak_MiB"] = PeakResidentMiB();
}

// Runs an action on the shown million-line listing of flat.rgd and times it to the repaint.
template <typename Action> void WithLargeListing(benchmark::State& state, Action action)
{
    TWindow& window = Window();
    window.dialogs.path = QString::fromStdString(Files().Path("flat.rgd"));
    window.form.BitBtnOpenRGD->click();
    Repaint(window.form);
    for (auto _ : state) {
        const auto start = Clock::now();
        action(window.form);
        Repaint(window.form);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["lines"] = Lines(window.form);
    state.counters["peak_MiB"] = PeakResidentMiB();
}

// The steps of Open RGD one by one, in milliseconds, to see where the time goes; the
// Joined variant lists into one 8-bit text first, for comparison.
void Phases(benchmark::State& state, const std::string& name, bool viaJoinedText = false)
{
    TWindow& window = Window();
    const std::string path = Files().Path(name);
    double dictionary = 0, load = 0, listing = 0, convert = 0, fill = 0;
    auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    for (auto _ : state) {
        window.form.Memo->clear();
        window.form.RGDFile.reset();
        const auto t0 = Clock::now();
        auto file = std::make_unique<TRGDFile>();
        const auto t1 = Clock::now();
        file->fileName = path;
        file->Load();
        const auto t2 = Clock::now();
        auto t3 = t2;
        if (viaJoinedText) {
            // The listing whole in 8-bit text first, then the text area filled from it.
            TJoinedText lines("\n");
            ListToStrings(*file, &lines);
            t3 = Clock::now();
            window.form.Memo->SetText8(lines.text);
        } else {
            TMemoLines lines(*window.form.Memo);
            ListToStrings(*file, &lines);
            t3 = Clock::now();
            lines.Finish();
        }
        const auto t4 = Clock::now();
        Repaint(window.form);
        const auto t5 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t5 - t0).count());
        dictionary += ms(t0, t1);
        load += ms(t1, t2);
        listing += ms(t2, t3);
        convert += ms(t3, t4);
        fill += ms(t4, t5);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dictionary_ms"] = dictionary / n;
    state.counters["load_ms"] = load / n;
    state.counters["listing_ms"] = listing / n; // into the text area, or into 8-bit text
    state.counters["fill_ms"] = convert / n;    // the rest of filling the text area
    state.counters["paint_ms"] = fill / n;
}

void BM_Phases_Flat(benchmark::State& state)
{
    Phases(state, "flat.rgd");
}
void BM_Phases_Nested(benchmark::State& state)
{
    Phases(state, "nested.rgd");
}
void BM_Phases_FlatJoined(benchmark::State& state)
{
    Phases(state, "flat.rgd", true);
}
void BM_Phases_Thousand(benchmark::State& state)
{
    Phases(state, "thousand.rgd");
}

void BM_OpenRgd_Flat(benchmark::State& state)
{
    OpenRgd(state, "flat.rgd");
}
void BM_OpenRgd_Nested(benchmark::State& state)
{
    OpenRgd(state, "nested.rgd");
}
// The first Open RGD of a new window, its dictionary not yet read (run.sh runs it in a
// process of its own).
void BM_OpenRgd_NestedFirst(benchmark::State& state)
{
    OpenRgd(state, "nested.rgd");
}
void BM_OpenRgd_Thousand(benchmark::State& state)
{
    OpenRgd(state, "thousand.rgd");
}
void BM_OpenRgd_Shared600(benchmark::State& state)
{
    OpenRgd(state, "shared-600.rgd");
}

// A valid file whose listing (1.4 GB) the text area cannot take: from the end of the
// dialog to the refusal's box.
void BM_OpenRgd_DeepRefused(benchmark::State& state)
{
    TWindow& window = Window();
    window.dialogs.path = QString::fromStdString(Files().Path("deep-999.rgd"));
    for (auto _ : state) {
        const int before = boxesShown;
        window.form.BitBtnOpenRGD->click();
        Repaint(window.form);
        const auto refused = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(refused - window.dialogs.handedOver).count());
        if (!window.form.Memo->isHidden() || boxesShown != before + 1) {
            state.SkipWithError("the listing was not refused");
            break;
        }
    }
    state.counters["peak_MiB"] = PeakResidentMiB();
}

void BM_Large_ScrollToEndAndBack(benchmark::State& state)
{
    WithLargeListing(state, [](TMainForm& form) {
        QScrollBar* bar = form.Memo->verticalScrollBar();
        bar->setValue(bar->value() == bar->maximum() ? 0 : bar->maximum());
    });
}

void BM_Large_TypeAtTheEnd(benchmark::State& state)
{
    WithLargeListing(state, [](TMainForm& form) {
        form.Memo->moveCursor(QTextCursor::End);
        form.Memo->insertPlainText("x");
    });
}

void BM_Large_Copy(benchmark::State& state)
{
    WithLargeListing(state, [](TMainForm& form) { form.BitBtnCopy->click(); });
}

void BM_Large_SaveText(benchmark::State& state)
{
    WithLargeListing(state, [](TMainForm& form) { benchmark::DoNotOptimize(form.Memo->Text8("\r\n")); });
}

// A text file of one line of 300,000 characters between two short ones: words and spaces,
// or one word without a place to break it.
std::string LongLineFile(bool words)
{
    std::string line;
    line.reserve(300000);
    while (line.size() < 300000) line += words ? "value_" + std::to_string(line.size() % 9973) + ' ' : "abcdefghij";
    line.resize(300000);
    return "first line\r\n" + line + "\r\nlast line\r\n";
}

std::string LongLinePath(bool words)
{
    static const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const auto file =
        folder / ("velkor-bench-long-line-" + std::to_string(::getpid()) + (words ? "-words" : "-word") + ".txt");
    if (!std::filesystem::exists(file)) Write(file, LongLineFile(words));
    return file.string();
}

// Open TXT of the file, from the end of the dialog to the painted text area.
void LongLineOpen(benchmark::State& state, bool words)
{
    TWindow& window = Window();
    window.dialogs.path = QString::fromStdString(LongLinePath(words));
    for (auto _ : state) {
        window.form.BitBtnOpenTXT->click();
        Repaint(window.form);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - window.dialogs.handedOver).count());
        if (!window.dialogs.errors.isEmpty()) {
            state.SkipWithError("the file was not opened");
            break;
        }
    }
    std::filesystem::remove(LongLinePath(words));
}

// A key typed in the middle of the long line, until the text area is painted again.
void LongLineType(benchmark::State& state, bool words)
{
    TWindow& window = Window();
    window.dialogs.path = QString::fromStdString(LongLinePath(words));
    window.form.BitBtnOpenTXT->click();
    window.form.Memo->setFocus();
    QTextCursor cursor = window.form.Memo->textCursor();
    cursor.setPosition(11 + 150000);
    window.form.Memo->setTextCursor(cursor);
    window.form.Memo->centerCursor();
    Repaint(window.form);
    for (auto _ : state) {
        const auto start = Clock::now();
        QTest::keyClick(window.form.Memo, Qt::Key_X);
        Repaint(window.form);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::filesystem::remove(LongLinePath(words));
}

void BM_LongLine_OpenWords(benchmark::State& state)
{
    LongLineOpen(state, true);
}
void BM_LongLine_OpenOneWord(benchmark::State& state)
{
    LongLineOpen(state, false);
}
void BM_LongLine_TypeWords(benchmark::State& state)
{
    LongLineType(state, true);
}
void BM_LongLine_TypeOneWord(benchmark::State& state)
{
    LongLineType(state, false);
}

} // namespace

BENCHMARK(BM_OpenRgd_Thousand)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_OpenRgd_Flat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRgd_Nested)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRgd_NestedFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenRgd_Shared600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRgd_DeepRefused)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Phases_Thousand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Phases_Flat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Phases_FlatJoined)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Phases_Nested)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Large_ScrollToEndAndBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Large_TypeAtTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Large_Copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Large_SaveText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongLine_OpenWords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongLine_OpenOneWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongLine_TypeWords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LongLine_TypeOneWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // As the window starts (see its main).
    SetUpHeap();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ScopedMessageBoxHook boxes([](const std::string&, const std::string&) { ++boxesShown; });

    // The benchmark dictionary (500,000 names) beside this program, where every Open RGD
    // reads it; with VELKOR_BENCH_SMALL_DICTIONARY set, one of 1,000 names instead.
    const auto beside = std::filesystem::path(ExecutablePath()).parent_path() / "RGD_DIC.TXT";
    Write(beside,
          std::getenv("VELKOR_BENCH_SMALL_DICTIONARY") != nullptr ? SmallDictionary() : genbench::DictionaryFile());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TWindow window;
    theWindow = &window;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
