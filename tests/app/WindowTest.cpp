// The main window as it is built: caption, frame, controls, tab order, text area,
// dialogs and placement.

#include "AppTestSupport.h"
#include "LabelFit.h"
#include "MainFormLayout.h"
#include "MainFrm.h"
#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>

// Checks a freshly built main window against values written out in the tests and against the
// tables in layout. Qt Test runs each private slot as a test; a slot ending in _data fills rows,
// and the slot of the same name without that ending runs once per row. Each test builds its own
// TMainForm on a TScriptedDialogs declared before it, so the provider outlives the form that uses
// it and no state passes between tests. A click goes from the button through the form to that
// provider, whose list of asked names shows which dialog was wanted. Tests that depend on the
// focus or on a native window show the form and wait before they look.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void captionFrameAndSize()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        QCOMPARE(form.windowTitle(), QStringLiteral("Velkor 0.2"));
        QVERIFY(form.isWindow());
        // QWidget::size leaves the frame out, so this is the client area. With the minimum and
        // maximum both equal to it, the window cannot be resized.
        QCOMPARE(form.size(), QSize(792, 573));
        QCOMPARE(form.minimumSize(), QSize(792, 573));
        QCOMPARE(form.maximumSize(), QSize(792, 573));

        const Qt::WindowFlags flags = form.windowFlags();
        // With this hint Qt adds no default title bar hints of its own, so a frame button is there
        // only if its own flag was asked for. That is why both present and absent flags are
        // checked.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    }

    void aNormalTopLevelWindow()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // A main window, not a dialog or a tool window, with no parent to be transient for.
        QCOMPARE(form.windowType(), Qt::Window);
        QVERIFY(form.parentWidget() == nullptr);
        QVERIFY(form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowTitleHint));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A widget has its QWindow only once the native window has been created, so the checks on
        // the handle must come after show and the wait.
        QVERIFY(form.windowHandle() != nullptr);
        QVERIFY(form.windowHandle()->transientParent() == nullptr);
        QCOMPARE(form.windowHandle()->type(), Qt::Window);
        // The widget's limits have to reach the QWindow too, since those are the ones the window
        // system is given.
        QCOMPARE(form.windowHandle()->minimumSize(), QSize(792, 573));
        QCOMPARE(form.windowHandle()->maximumSize(), QSize(792, 573));
        QVERIFY(form.acceptDrops());
    }

    void windowHasTheProgramsIcon()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        const QIcon icon = form.windowIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48}) QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        // The picture of desktop/velkor.svg: the dark tile, the data block and the page.
        const QImage image = icon.pixmap(QSize(64, 64)).toImage();
        // QIcon::pixmap may give a smaller picture than was asked for. The size is settled first
        // because the sample points below assume 64 by 64.
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(image.pixelColor(4, 32).rgb(), QColor(0x2d, 0x4f, 0x67).rgb());
        QCOMPARE(image.pixelColor(12, 16).rgb(), QColor(0xe8, 0xa3, 0x3d).rgb());
        QCOMPARE(image.pixelColor(40, 20).rgb(), QColor(0xf5, 0xf2, 0xe8).rgb());
        // rgb() reports an opaque colour whatever the pixel's alpha, so the three colour checks
        // say nothing of transparency; this one shows that the corner is left clear.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void enterPressesTheFocusedButton()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.show();
        // Exposed would not be enough here: setFocus takes effect only in the active window, and
        // in an inactive one it is merely remembered.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QList<QPushButton*> buttons = {form.BitBtnOpenRGD, form.BitBtnSaveTXT, form.BitBtnOpenTXT,
                                             form.BitBtnSaveRGD, form.BitBtnExit,    form.BitBtnCopy,
                                             form.BitBtnPaste};
        for (QPushButton* button : buttons) {
            // Exit would end the loop that is not running here: its click is only counted.
            if (button == form.BitBtnExit) button->disconnect(&form);
            button->setFocus();
            // A new spy for each button starts its count at zero and sees only the presses that
            // follow.
            QSignalSpy clicked(button, &QPushButton::clicked);
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(button, Qt::Key_Space);
            // One click each for Return, the keypad's Enter and Space.
            QCOMPARE(clicked.count(), 3);
            // Not with a modifier held, and not Enter held down.
            QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
            // Built by hand because QTest::keyClick has no way to mark a key as repeating; the
            // last argument, true, is the auto-repeat flag.
            QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(button, &repeated);
            QCOMPARE(clicked.count(), 3);
        }
        // Open RGD and Save TXT asked their dialogs once per press.
        QCOMPARE(dialogs.asked.count("OpenDialogRGD"), 3);
        // The same count of 3 as the clicks, so the presses with Control and with auto-repeat
        // asked for nothing either.
        QCOMPARE(dialogs.asked.count("SaveDialogTXT"), 3);
        // In the text area Enter still starts a new line.
        form.Memo->setFocus();
        QTest::keyClicks(form.Memo, "a");
        QTest::keyClick(form.Memo, Qt::Key_Return);
        QTest::keyClicks(form.Memo, "b");
        // Text8 is told to put CR LF between lines, so one Return shows up as two characters. The
        // exact match also means the Copy and Paste presses above left no text behind.
        QCOMPARE(form.Memo->Text8("\r\n"), std::string("a\r\nb"));
    }

    void controlsLayout_data()
    {
        // The expected values are literals, not read from layout::kControls. A change to that
        // table therefore fails here, while builtAsTheSharedFormDescribesIt would follow it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // Names and captions are compared character for character, so their spelling here has to
        // be the one the form uses.
        QTest::newRow("label") << "LabelInstuction" << QRect(4, 4, 758, 13)
                               << "How to use: simpy open an RGD file, save it as a text file, edit it, and then "
                                  "open the text file and save it as a new RGD file. No guarantees that it will "
                                  "work though!";
        // The seven buttons are 23 high and start 24 apart, which leaves one pixel between them:
        // the first is at 24, the seventh at 24 + 6 * 24 = 168.
        QTest::newRow("open rgd") << "BitBtnOpenRGD" << QRect(4, 24, 75, 23) << "Open RGD...";
        QTest::newRow("save txt") << "BitBtnSaveTXT" << QRect(4, 48, 75, 23) << "Save TXT...";
        QTest::newRow("open txt") << "BitBtnOpenTXT" << QRect(4, 72, 75, 23) << "Open TXT...";
        QTest::newRow("save rgd") << "BitBtnSaveRGD" << QRect(4, 96, 75, 23) << "Save RGD...";
        QTest::newRow("exit") << "BitBtnExit" << QRect(4, 120, 75, 23) << "Exit";
        QTest::newRow("copy") << "BitBtnCopy" << QRect(4, 144, 75, 23) << "Copy";
        QTest::newRow("paste") << "BitBtnPaste" << QRect(4, 168, 75, 23) << "Paste";
        // The memo ends at 84 + 705 = 789 across and 24 + 545 = 569 down, which leaves 3 and 4
        // pixels of the 792 by 573 window. Its caption is a null string, which controlsLayout does
        // not look at.
        QTest::newRow("memo") << "Memo" << QRect(84, 24, 705, 545) << QString();
    }

    void controlsLayout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // Looked up as a plain QWidget so that one body serves all rows; the casts below then pick
        // the checks that suit the kind of control.
        auto* control = form.findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        // A geometry is relative to the parent, so the numbers mean a place in the window only if
        // the form itself is the parent.
        QCOMPARE(control->parentWidget(), &form);
        QCOMPARE(control->geometry(), geometry);
        // The memo matches neither branch and gets no caption check. For a button 75 wide the
        // caption may take 75 - 8 = 67 pixels.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            QVERIFY(button->icon().isNull());
            // The caption fits the button in the window's font.
            QVERIFY(QFontMetrics(button->font()).horizontalAdvance(caption) <= geometry.width() - 8);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
            // In Qt's default format a label guesses whether its text is markup; plain text shows
            // it exactly as written.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(control->font(), form.font()); // every control uses the window's font
    }

    void builtAsTheSharedFormDescribesIt()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // A string_view need not end in a zero, so its length is passed along with the pointer.
        auto text = [](std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
        QCOMPARE(form.objectName(), text(layout::kFormName));
        QCOMPARE(form.windowTitle(), text(layout::kFormCaption));
        QCOMPARE(form.size(), QSize(layout::kClientWidth, layout::kClientHeight));
        QCOMPARE(form.font().pixelSize(), layout::kFontPixelHeight);
        QCOMPARE(form.font().families().value(0), text(layout::kFontFace));

        // Every control: its kind, place, caption and whether and where it takes the focus;
        // and nothing else on the window.
        std::vector<QWidget*> tabOrder;
        for (const layout::TControl& control : layout::kControls) {
            const QString name = text(control.name);
            // The search stays at the form's own children, so a widget that Qt creates inside the
            // memo cannot be taken for a control.
            auto* widget = form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(widget != nullptr, qPrintable(name));
            QCOMPARE(widget->geometry(),
                     QRect(control.rect.left, control.rect.top, control.rect.width, control.rect.height));
            switch (control.kind) {
            case layout::TControlKind::Label:
                QVERIFY(qobject_cast<QLabel*>(widget) != nullptr);
                QCOMPARE(static_cast<QLabel*>(widget)->text(), text(control.caption));
                break;
            case layout::TControlKind::Button:
                QVERIFY(qobject_cast<QPushButton*>(widget) != nullptr);
                QCOMPARE(static_cast<QPushButton*>(widget)->text(), text(control.caption));
                break;
            case layout::TControlKind::Memo:
                QCOMPARE(widget, static_cast<QWidget*>(form.Memo));
                break;
            }
            // This asks whether a tab number is present, not whether it is non-zero, so the
            // control with number 0 is still a tab stop.
            QCOMPARE(widget->focusPolicy(), control.tabOrder ? Qt::StrongFocus : Qt::NoFocus);
            if (control.tabOrder) {
                // The number must equal the count gathered so far, so the table has to list its
                // tab stops in ascending order from 0 without gaps. The vector then holds the
                // widgets in tab order for the check of the focus chain below.
                QCOMPARE(qsizetype(*control.tabOrder), qsizetype(tabOrder.size()));
                tabOrder.push_back(widget);
            }
        }
        // Each table entry was found among the direct children above, so an equal count leaves no
        // room for a widget the table does not describe.
        QCOMPARE(form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), qsizetype(layout::kControls.size()));
        // Written as i + 1 < size because size is unsigned: size - 1 would wrap round to a huge
        // number if no control took the focus.
        for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
            // The focus chain also links widgets that never take the focus, such as the label. The
            // loop below steps over them to reach the next real stop.
            QWidget* next = tabOrder[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
            QCOMPARE(next, tabOrder[i + 1]);
        }

        // Each button runs its command: the dialog it asks for, or nothing for the others.
        for (const layout::TControl& control : layout::kControls) {
            // The label and the memo have nothing to click, and Exit is left alone for the reason
            // given in enterPressesTheFocusedButton.
            if (control.kind != layout::TControlKind::Button || control.command == layout::TCommand::Exit) continue;
            // Emptied before each click, so the comparison sees what this one button asked for and
            // nothing from earlier ones.
            dialogs.asked.clear();
            form.findChild<QPushButton*>(text(control.name))->click();
            // Save RGD, Copy and Paste fall through to the empty list: a click on them may ask for
            // no dialog at all.
            const QStringList expected = control.command == layout::TCommand::OpenRGD   ? QStringList{"OpenDialogRGD"}
                                         : control.command == layout::TCommand::SaveTXT ? QStringList{"SaveDialogTXT"}
                                         : control.command == layout::TCommand::OpenTXT ? QStringList{"OpenDialogTXT"}
                                                                                        : QStringList{};
            QCOMPARE(dialogs.asked, expected);
        }

        // The dialogs, as the window hands them over and as the toolkit's dialog is set up.
        TQtDialogProvider provider;
        for (const layout::TFileDialog& described : layout::kFileDialogs) {
            // Any id other than the first two is matched with OpenDialogTXT; the name check that
            // follows fails if that was the wrong one.
            const TFileDialogSettings& settings = described.id == TFileDialogId::OpenRGD   ? form.OpenDialogRGD
                                                  : described.id == TFileDialogId::SaveTXT ? form.SaveDialogTXT
                                                                                           : form.OpenDialogTXT;
            QCOMPARE(settings.name, text(described.name));
            QCOMPARE(settings.kind == TFileDialogSettings::TKind::Save, described.save);
            QStringList filters, patterns;
            for (const layout::TFilter& filter : described.filters) {
                filters << text(filter.name);
                patterns << text(filter.pattern);
            }
            QCOMPARE(settings.nameFilters, filters);
            QCOMPARE(settings.defaultSuffix, text(described.defaultExt));
            // A masked option keeps the weight of its bit, which need not be 1, so it is turned
            // into a bool before it is compared with one.
            QCOMPARE(settings.pathMustExist, (described.options & layout::doPathMustExist) != 0);
            QCOMPARE(settings.fileMustExist, (described.options & layout::doFileMustExist) != 0);
            QCOMPARE(settings.overwritePrompt, (described.options & layout::doOverwritePrompt) != 0);
            QCOMPARE(settings.noReadOnlyReturn, (described.options & layout::doNoReadOnlyReturn) != 0);

            QFileDialog* dialog = provider.DialogFor(settings, &form);
            QCOMPARE(dialog->objectName(), text(described.name));
            QCOMPARE(dialog->acceptMode(), described.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(),
                     (described.options & layout::doFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            QCOMPARE(dialog->nameFilters(), filters);
            // Has to come before the loop below, which selects the other filters in turn; here the
            // dialog still shows its initial choice.
            QCOMPARE(dialog->selectedNameFilter(), filters.first());
            // The toolkit reads each entry's pattern from its text.
            for (qsizetype i = 0; i < filters.size(); ++i) {
                dialog->selectNameFilter(filters[i]);
                QCOMPARE(dialog->selectedNameFilter(), filters[i]);
                // The entry must carry its own pattern in brackets at the end, as "TXT files
                // (*.txt)" does for *.txt. Otherwise the dialog would filter by something other
                // than the table's pattern.
                QVERIFY2(filters[i].endsWith("(" + patterns[i] + ")"), qPrintable(filters[i]));
            }
            // An open dialog adds its extension itself, and only to a name that names no file.
            QCOMPARE(dialog->defaultSuffix(), described.save ? text(described.defaultExt) : QString());
            // Qt's option is the negative one, so it is negated before it is set against the
            // table's prompt flag.
            QCOMPARE(!dialog->testOption(QFileDialog::DontConfirmOverwrite),
                     (described.options & layout::doOverwritePrompt) != 0);
            QCOMPARE(dialog->isSizeGripEnabled(), (described.options & layout::doEnableSizing) != 0);
        }
    }

    void membersAreTheNamedControls()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // The public members and the object names are two ways to the same widgets. Other tests
        // use both, so the pointers must agree.
        QCOMPARE(form.LabelInstuction, form.findChild<QLabel*>("LabelInstuction"));
        QCOMPARE(form.BitBtnOpenRGD, form.findChild<QPushButton*>("BitBtnOpenRGD"));
        QCOMPARE(form.BitBtnPaste, form.findChild<QPushButton*>("BitBtnPaste"));
        QCOMPARE(static_cast<QWidget*>(form.Memo), form.findChild<QWidget*>("Memo"));
        QVERIFY(!form.RGDFile);
    }

    void windowFontIsAnEightPointSansSerif()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        const QFont font = form.font();
        // Eight points at 96 dots per inch are 8 * 96 / 72 = 10.67 pixels, which rounds to 11.
        QCOMPARE(font.pixelSize(), 11);
        QVERIFY(!font.bold());
        QVERIFY(!font.italic());
        // The instruction line shows its whole sentence in the face the system gave.
        const QLabel& label = *form.LabelInstuction;
        QVERIFY2(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= label.width(),
                 qPrintable(QFontInfo(label.font()).family()));
    }

    void instructionLineShowsItsWholeSentenceInAnyFace_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        // Narrow enough for the form's width, wider than it (the usual stand-in where no
        // classic dialog face is installed), wider than the whole window, and far wider.
        QTest::newRow("Liberation Sans") << "Liberation Sans" << 11;
        QTest::newRow("DejaVu Sans") << "DejaVu Sans" << 11;
        QTest::newRow("DejaVu Serif") << "DejaVu Serif" << 11;
        QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << 11;
        // The row needs a name of its own, since the family alone would not tell it from the 11
        // pixel row.
        QTest::newRow("DejaVu Sans, large") << "DejaVu Sans" << 16;
    }

    void instructionLineShowsItsWholeSentenceInAnyFace()
    {
        QFETCH(QString, family);
        QFETCH(int, pixels);
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // A label as the form makes it, in the face the system might give.
        QLabel label(layout::kInstruction.data(), &form);
        label.setGeometry(4, 4, 758, 13);
        // The family may not be installed, in which case Qt measures and draws with a substitute.
        // The checks compare widths measured here, not fixed numbers, so they hold for either.
        QFont font(family);
        font.setPixelSize(pixels);
        label.setFont(font);
        // Measured before the fit, because FitLabelToText may change the label's font and the wish
        // of the original one would be lost.
        const int wanted = QFontMetrics(font).horizontalAdvance(label.text());

        // The limit is 792 - 8 = 784 pixels: with the label at x = 4, that leaves 4 pixels free on
        // the right as well.
        FitLabelToText(label, layout::kClientWidth - 8);
        // Measured again in whatever font the label now has. Text too wide for 784 pixels must
        // still fill more than 784 * 3 / 4 = 588 of them, so it may not be squeezed much further
        // than needed.
        const int shown = QFontMetrics(label.font()).horizontalAdvance(label.text());
        qInfo("%s: %d pixels wanted, %d shown in %d", qPrintable(family), wanted, shown, label.width());
        QVERIFY2(shown <= label.width(), qPrintable(QStringLiteral("%1 of %2 pixels").arg(shown).arg(label.width())));
        // Only its width changes, and only as far as the window's own margin.
        QCOMPARE(label.pos(), QPoint(4, 4));
        QCOMPARE(label.height(), 13);
        // A wish of 700 pixels leaves the label at 758, one of 770 gives 770, and one of 900 stops
        // at 784.
        QCOMPARE(label.width(), std::clamp(wanted, 758, layout::kClientWidth - 8));
        // Its face is kept whenever the text fits the window in it.
        if (wanted <= layout::kClientWidth - 8)
            QVERIFY(label.font().family() == family && label.font().pixelSize() == pixels &&
                    label.font().stretch() == font.stretch());
        else
            QVERIFY(label.font().family() == font.family() && shown > (layout::kClientWidth - 8) * 3 / 4);
        QVERIFY(label.grab().width() == label.width()); // nothing drawn beyond it
    }

    void tabOrderRunsDownTheButtonsToTheMemo()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        const QList<QWidget*> expected = {form.BitBtnOpenRGD, form.BitBtnSaveTXT, form.BitBtnOpenTXT,
                                          form.BitBtnSaveRGD, form.BitBtnExit,    form.BitBtnCopy,
                                          form.BitBtnPaste,   form.Memo};
        for (qsizetype i = 0; i + 1 < expected.size(); ++i) {
            QWidget* next = expected[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
            QCOMPARE(next, expected[i + 1]);
        }
        QCOMPARE(form.LabelInstuction->focusPolicy(), Qt::NoFocus);

        // Shown, the first button has the focus and Tab walks the order.
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Nothing here has called setFocus, so the starting point comes from the form alone.
        QCOMPARE(QApplication::focusWidget(), form.BitBtnOpenRGD);
        // Each Tab goes to the widget that has the focus at that moment. The walk stops on
        // reaching the memo, where a further Tab would be typed as text.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
    }

    void memoIsAnEditableWrappingTextAreaThatTakesTabs()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        TMemo* memo = form.Memo;
        QVERIFY(!memo->isReadOnly());
        // isHidden asks whether the widget was hidden explicitly. isVisible would be false here
        // for any control, as the form is not shown yet.
        QVERIFY(!memo->isHidden());
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!memo->tabChangesFocus());

        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        memo->setFocus();
        QTest::keyClicks(memo, "a");
        QTest::keyClick(memo, Qt::Key_Tab);
        QTest::keyClicks(memo, "b");
        QCOMPARE(memo->Text8("\r\n"), std::string("a\tb"));
        // The Tab was typed between the letters, so it must not have moved the focus as well.
        QCOMPARE(QApplication::focusWidget(), memo);

        // A long line wraps at the right edge instead of scrolling sideways.
        memo->setPlainText(QString(2000, QLatin1Char('w')));
        // Lets pending events run, so the layout is up to date before its lines are counted.
        QTest::qWait(0);
        // The 2000 letters are one block without a line break or a space, so more than one line
        // can only come from wrapping, and the wrap has to break inside a word.
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
    }

    void dialogsAreSetUpAsTheWindowDescribesThem()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        // Literals again, as in controlsLayout_data, so that the filters and flags are held to
        // something other than the layout table.
        const QStringList rgd = {"Relic Game Data (*.rgd)", "All files (*.*)"};
        const QStringList txt = {"TXT files (*.txt)", "All files (*.*)"};
        using K = TFileDialogSettings::TKind;

        QCOMPARE(form.OpenDialogRGD.name, QStringLiteral("OpenDialogRGD"));
        QCOMPARE(form.OpenDialogRGD.kind, K::Open);
        QCOMPARE(form.OpenDialogRGD.nameFilters, rgd);
        QCOMPARE(form.OpenDialogRGD.defaultSuffix, QStringLiteral("rgd"));
        QVERIFY(form.OpenDialogRGD.fileMustExist && form.OpenDialogRGD.pathMustExist);
        QVERIFY(!form.OpenDialogRGD.overwritePrompt && !form.OpenDialogRGD.noReadOnlyReturn);

        QCOMPARE(form.SaveDialogTXT.name, QStringLiteral("SaveDialogTXT"));
        QCOMPARE(form.SaveDialogTXT.kind, K::Save);
        QCOMPARE(form.SaveDialogTXT.nameFilters, txt);
        QCOMPARE(form.SaveDialogTXT.defaultSuffix, QStringLiteral("txt"));
        QVERIFY(form.SaveDialogTXT.overwritePrompt && form.SaveDialogTXT.noReadOnlyReturn);
        QVERIFY(form.SaveDialogTXT.pathMustExist && !form.SaveDialogTXT.fileMustExist);

        QCOMPARE(form.OpenDialogTXT.name, QStringLiteral("OpenDialogTXT"));
        QCOMPARE(form.OpenDialogTXT.kind, K::Open);
        QCOMPARE(form.OpenDialogTXT.nameFilters, txt);
        // The one dialog of the three without a default suffix.
        QVERIFY(form.OpenDialogTXT.defaultSuffix.isEmpty());
        QVERIFY(form.OpenDialogTXT.fileMustExist && form.OpenDialogTXT.pathMustExist);

        // Each button asks its own dialog.
        form.BitBtnOpenRGD->click();
        form.BitBtnSaveTXT->click();
        form.BitBtnOpenTXT->click();
        // Comparing the whole list in order shows that no button asked twice or asked for
        // another's dialog.
        QCOMPARE(dialogs.asked, QStringList({"OpenDialogRGD", "SaveDialogTXT", "OpenDialogTXT"}));
    }

    void saveRgdDoesNothing()
    {
        TScriptedDialogs dialogs;
        TBoxRecorder boxes;
        TMainForm form(dialogs);
        form.Memo->setPlainText("kept");
        form.BitBtnSaveRGD->click();
        QVERIFY(dialogs.asked.isEmpty());
        // The click may not even complain: neither a dialog nor a message box appears.
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(form.Memo->toPlainText(), QStringLiteral("kept"));
        QVERIFY(!form.RGDFile);
        // Its hint says so, and what writes a .rgd file instead; no other control has one.
        QCOMPARE(form.BitBtnSaveRGD->toolTip(), QtText(layout::kSaveRGDHint));
        // The hint equals the shared constant by the check above; this one pins the command line
        // inside it, which a change to the constant would otherwise carry along unnoticed.
        QVERIFY(form.BitBtnSaveRGD->toolTip().contains("velkor-patch ORIGINAL.rgd EDITED.txt -o NEW.rgd"));
        // Searches all levels, so the widgets inside the memo are held to it too.
        for (const QWidget* control : form.findChildren<QWidget*>())
            if (control != form.BitBtnSaveRGD)
                QVERIFY2(control->toolTip().isEmpty(), qPrintable(control->objectName()));
    }

    void centredOnTheScreenWhenFirstShown()
    {
        TScriptedDialogs dialogs;
        TMainForm form(dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = form.screen()->geometry();
        // A centre is a whole pixel, so odd and even sizes can differ by one. A frame 573 high on
        // a screen 1080 high starts at 253 or 254, with its centre at 539 or 540 against the
        // screen's 539.
        QVERIFY((form.frameGeometry().center() - screen.center()).manhattanLength() <= 1);
        // Moved and shown again, it stays where it was put.
        form.hide();
        // Moved while hidden, so the second show has a place to respect; centring again would undo
        // the move.
        form.move(screen.topLeft());
        form.show();
        QCOMPARE(form.pos(), screen.topLeft());
    }
};

// Supplies main with a QApplication and runs the slots. The .moc file has to be included after it
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
