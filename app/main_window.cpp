// The main window: controls, layout, menus, accelerators, command dispatch, window behaviour.
#include "app/main_window.h"

#include "tools/dialogs.h"
#include "app/about_window.h"
#include "app/help_window.h"
#include "app/list_cells.h"
#include "app/resources.h"
#include "app/settings.h"
#include "app/web_commands.h"
#include "tools/merge_mp3_dialog.h"
#include "ui/body_drag.h"
#include "ui/icon_menu.h"
#include "ui/qt_text.h"
#include "ui/skin_button.h"
#include "ui/sortable_list_view.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace tovarel {
namespace {

// One entry per source column gives its header, width, alignment and how it sorts (Length sorts as
// minutes and seconds). The entries must follow the order of SourceColumn, because the assert
// below checks only their number.
constexpr std::array kSourceColumns = {
    ListColumn{"No.", 35, Qt::AlignLeft, ColumnType::Number},
    ListColumn{"File", 125, Qt::AlignLeft, ColumnType::Text},
    ListColumn{"Status", 80, Qt::AlignRight, ColumnType::Text},
    ListColumn{"Ver", 35, Qt::AlignRight, ColumnType::Number},
    ListColumn{"Dimension", 65, Qt::AlignLeft, ColumnType::Number},
    ListColumn{"Length", 50, Qt::AlignRight, ColumnType::MinutesSeconds},
    ListColumn{"Rate", 45, Qt::AlignRight, ColumnType::Number},
    ListColumn{"Frames", 55, Qt::AlignRight, ColumnType::Number},
    ListColumn{"Path", 200, Qt::AlignLeft, ColumnType::Text},
};
// Fails to compile when a column is added to or dropped from SourceColumn but not here.
static_assert(kSourceColumns.size() == static_cast<std::size_t>(SourceColumn::Count));

// The output list's columns, in the order of OutputColumn, under the same rule as the source
// columns.
constexpr std::array kOutputColumns = {
    ListColumn{"No.", 35, Qt::AlignLeft, ColumnType::Number},
    ListColumn{"File", 120, Qt::AlignLeft, ColumnType::Text},
    ListColumn{"Format", 50, Qt::AlignLeft, ColumnType::Text},
    ListColumn{"Length", 50, Qt::AlignRight, ColumnType::MinutesSeconds},
    ListColumn{"Bits", 35, Qt::AlignRight, ColumnType::Number},
    ListColumn{"Freq.", 60, Qt::AlignRight, ColumnType::Number},
    ListColumn{"Ch.", 45, Qt::AlignLeft, ColumnType::Text},
    ListColumn{"Path", 200, Qt::AlignLeft, ColumnType::Text},
};
static_assert(kOutputColumns.size() == static_cast<std::size_t>(OutputColumn::Count));

const QColor kCommandTextColor(53, 53, 53);
const QColor kLinkTextColor(0, 0, 255);
const QColor kLinkHoverTextColor(255, 0, 0);
// Both lists are 480 by 226 at x 138. The output list starts at y 291 = 57 + 226 + 8, leaving an
// 8-pixel gap under the source list.
const QRect kSourceListPlace(138, 57, 480, 226);
const QRect kOutputListPlace(138, 291, 480, 226);
constexpr int kButtonTextPixels = 11;
constexpr int kDialogTextPixels = 11;

} // namespace

// Every picture is rendered at devicePixelRatioF so it stays sharp on scaled screens. A command's
// menu picture is rendered only while IconMenu has none for that id, so an id that already has a
// picture is not rendered again.
MainWindow::MainWindow(Dialogs& dialogs, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dialogs_(dialogs), settings_(settings) {
    loadResources();
    // background_ must be rendered before buildControls, because every button is given a pointer
    // to it for its backdrop.
    background_ = renderPicture(toQString(kBackgroundPicture), devicePixelRatioF());
    for (const CommandPicture& picture : kCommandPictures) {
        if (IconMenu::commandIcon(static_cast<int>(picture.id)).isNull())
            IconMenu::setCommandPicture(static_cast<int>(picture.id), renderPicture(toQString(picture.picture), devicePixelRatioF()).toImage());
    }
    // The folder is read from the settings once, here.
    rememberedFolder_ = settings_.folder();
    setWindowTitle("Tovarel");
    setWindowIcon(QIcon(":/icons/tovarel.svg"));
    // The size is fixed because every control is placed at an absolute pixel rectangle.
    setFixedSize(kMainWindowWidth, kMainWindowHeight);
    // The window is laid out in pixels for an 8-point dialog font of 11 pixels.
    QFont dialogFont = font();
    dialogFont.setPixelSize(kDialogTextPixels);
    setFont(dialogFont);
    setAcceptDrops(true);
    enableBodyDrag(this);
    buildControls();
    buildShortcuts();
}

MainWindow::~MainWindow() {
    closeHelp();
    // The lists point into the records: they go first. No file on disk is touched.
    sourceList_->deleteAllRows();
    outputList_->deleteAllRows();
    sourceFiles_.clear();
}

void MainWindow::buildControls() {
    // The source list allows one selection because the output list shows one file's sounds. The
    // output list allows many, so Delete and the other output commands see a set of rows.
    sourceList_ = makeSortableList(this, kSourceColumns, kSourceListPlace, QAbstractItemView::SingleSelection);
    outputList_ = makeSortableList(this, kOutputColumns, kOutputListPlace, QAbstractItemView::ExtendedSelection);
    for (SortableListView* list : {sourceList_, outputList_})
        list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both a selection change and a click refresh the output list; a click on the row that is
    // already selected changes no selection and emits nothing else.
    connect(sourceList_, &QTreeWidget::itemSelectionChanged, this, &MainWindow::refreshOutputList);
    connect(sourceList_, &QTreeWidget::itemClicked, this, &MainWindow::refreshOutputList); // a row clicked again
    // Double-clicks post their command like buttons do, so the play command runs after the list's
    // handler has returned.
    connect(sourceList_, &QTreeWidget::itemDoubleClicked, this, [this] { postCommand(CommandId::PlaySource); });
    connect(outputList_, &QTreeWidget::itemDoubleClicked, this, [this] { postCommand(CommandId::PlayOutput); });
    // The list that was sorted is renumbered (its "No." column shows the positions 1..n again).
    connect(sourceList_, &SortableListView::sorted, this, [this] { sourceList_->renumber(); });
    connect(outputList_, &SortableListView::sorted, this, [this] { outputList_->renumber(); });
    connect(sourceList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(kSourcePopup, sourceList_->viewport(), at); });
    connect(outputList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(kOutputPopup, outputList_->viewport(), at); });

    QFont buttonFont = font();
    buttonFont.setPixelSize(kButtonTextPixels);
    buttonFont.setBold(true);
    // Each button gets the object name "command" followed by its id's number (for example
    // "command3"), which is how commandButton finds it later. Its click posts the command rather
    // than running it.
    const auto makeButton = [this](const ButtonPlace& place) {
        auto* button = new SkinButton(toQString(place.caption), this);
        button->setGeometry(place.x, place.y, place.width, place.height);
        button->setToolTip(toQString(place.tooltip));
        button->setObjectName(QString("command%1").arg(static_cast<int>(place.id)));
        button->setCursor(Qt::PointingHandCursor);
        button->setBackgroundImage(&background_);
        connect(button, &QAbstractButton::clicked, this, [this, id = place.id] { postCommand(id); });
        return button;
    };
    // One pair of faces serves all command buttons (108 × 26 faces: 109 × 27 buttons).
    const QPixmap face = renderPicture(toQString(kButtonFace), devicePixelRatioF());
    const QPixmap faceHover = renderPicture(toQString(kButtonFaceHover), devicePixelRatioF());
    for (const ButtonPlace& place : kCommandButtons) {
        SkinButton* button = makeButton(place);
        button->setTextFont(buttonFont);
        button->setTextColors(kCommandTextColor, kCommandTextColor);
        button->setTextOffset(0, -1);
        button->setDrawBorder(false);
        button->setBitmaps(face, faceHover, true);
    }
    for (const ButtonPlace& place : kWindowButtons) {
        SkinButton* button = makeButton(place);
        button->setDrawText(false);
        button->setIcons(toQString(place.picture), QString(), false);
    }
    // Needs the buttons named already. It overwrites the caption and tooltip set by makeButton
    // with the texts for the current output choices.
    showCommandButtonTexts(); // as the output choices name them
    SkinButton* homepage = makeButton(kHomepageButton);
    QFont linkFont = buttonFont;
    linkFont.setUnderline(true);
    homepage->setTextFont(linkFont);
    homepage->setTextColors(kLinkTextColor, kLinkHoverTextColor);
    homepage->setDrawBorder(false);
    homepage->setShiftOnPress(false);

    // Tab goes the way the eye reads the window: the two lists, the commands down the left, the
    // home page link below them, then the caption buttons.
    QList<QWidget*> order{sourceList_, outputList_};
    for (const ButtonPlace& place : kCommandButtons)
        order << commandButton(place.id);
    order << commandButton(kHomepageButton.id);
    for (const ButtonPlace& place : kWindowButtons)
        order << commandButton(place.id);
    // Each widget is chained to the one before it, so n widgets take n − 1 calls, starting from
    // the source list.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Returns null when no child carries that name, for example an id with no button.
QWidget* MainWindow::commandButton(CommandId id) const {
    return findChild<QWidget*>(QString("command%1").arg(static_cast<int>(id)));
}

void MainWindow::buildShortcuts() {
    // Each accelerator becomes a QShortcut whose activation posts its command, the same path a
    // button click takes.
    for (const Accelerator& accelerator : kAccelerators) {
        auto* shortcut = new QShortcut(QKeySequence(toQString(accelerator.keys)), this);
        shortcut->setContext(Qt::WindowShortcut); // whichever control has the focus
        connect(shortcut, &QShortcut::activated, this, [this, id = accelerator.id] { postCommand(id); });
    }
}

// The count of source rows, selected source rows and selected output rows; these are the inputs to
// isCommandEnabled.
ListState MainWindow::listState() const {
    return {sourceList_->rowCount(), static_cast<int>(sourceList_->selectedRows().size()),
            static_cast<int>(outputList_->selectedRows().size())};
}

// A new menu is built on every call and deleted when it closes, so repeated popups do not pile up.
// The list state and output choices are taken once, so each entry's enabling reflects the lists at
// opening time. Separators skip the enabling rules, and checkable entries show isCommandChecked.
QMenu* MainWindow::popup(std::span<const MenuEntry> entries) {
    auto* menu = new IconMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ListState state = listState();
    const OutputChoices choices = settings_.outputChoices(); // read once, not for each entry
    for (const MenuEntry& entry : entries) {
        if (entry.id == CommandId::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addEntry(toQString(popupTexts(entry, choices).text), static_cast<int>(entry.id));
        action->setEnabled(isCommandEnabled(entry.id, state));
        if (isCommandCheckable(entry.id)) {
            action->setCheckable(true);
            action->setChecked(isCommandChecked(entry.id));
        }
        connect(action, &QAction::triggered, this, [this, id = entry.id] { postCommand(id); });
    }
    return menu;
}

// Only the six setting commands report a state; every other id reads as off.
bool MainWindow::isCommandChecked(CommandId id) const {
    switch (id) {
    case CommandId::KeepTiming: return settings_.keepTiming();
    case CommandId::ExportNames: return settings_.exportNames();
    case CommandId::Gapless: return settings_.outputChoices().gapless;
    case CommandId::WriteTags: return settings_.outputChoices().tags;
    case CommandId::LosslessAsFlac: return settings_.outputChoices().flac;
    case CommandId::KeepNativeCodecs: return settings_.outputChoices().native;
    default: return false;
    }
}

// The member pointer picks one flag of a copy of all the choices, so only that flag flips
// (&OutputChoices::flac changes flac alone) and the whole set is stored back. The button captions
// are then refreshed because they name the choices.
void MainWindow::toggleOutputChoice(bool OutputChoices::*choice) {
    OutputChoices choices = settings_.outputChoices();
    choices.*choice = !(choices.*choice);
    settings_.setOutputChoices(choices);
    showCommandButtonTexts();
}

void MainWindow::showCommandButtonTexts() {
    const OutputChoices choices = settings_.outputChoices();
    for (const ButtonPlace& place : kCommandButtons) {
        // qobject_cast yields null when the command has no button, or when its widget is not a
        // button; such places are skipped.
        if (auto* button = qobject_cast<QAbstractButton*>(commandButton(place.id))) {
            const CommandTexts texts = buttonTexts(place, choices);
            button->setText(toQString(texts.text));
            button->setToolTip(toQString(texts.tooltip));
        }
    }
}

// at is in the viewport's coordinates, so it is mapped to the screen from the viewport and not
// from the list.
void MainWindow::showPopup(std::span<const MenuEntry> entries, QWidget* list, const QPoint& at) {
    popup(entries)->popup(list->mapToGlobal(at));
}

// Only the outermost scope changes the enabling: depth going from 0 to 1 disables the window, and
// depth going from 1 to 0 enables it again. With two nested scopes, the window is enabled only
// after both have ended.
MainWindow::Busy::Busy(MainWindow& window) : window_(window) {
    if (window_.busyDepth_++ == 0)
        window_.setEnabled(false);
}

MainWindow::Busy::~Busy() {
    if (--window_.busyDepth_ == 0)
        window_.setEnabled(true);
}

void MainWindow::postCommand(CommandId id) {
    // A command may pump events (progress) or open modal windows; run from inside the handler of
    // the menu, button or key that chose it, the pump could delete that menu or button while its
    // code is still on the stack. Queued, it runs once that handler has returned.
    QMetaObject::invokeMethod(this, [this, id] { runCommand(id); }, Qt::QueuedConnection);
}

// A command posted before the window became busy is dropped when it arrives, not held until the
// work ends.
void MainWindow::runCommand(CommandId id) {
    if (busyDepth_ > 0)
        return; // the work under way holds the records the command would change
    switch (id) {
    case CommandId::AddFiles: addFiles(); break;
    case CommandId::AddFolder: addFolder(); break;
    case CommandId::Remove: removeSelected(); break;
    case CommandId::RemoveAll: removeAll(); break;
    case CommandId::PlaySource: playSource(); break;
    case CommandId::BrowseSourceFolder: browseSourceFolder(); break;
    case CommandId::ConvertSelectedToMp3: convertSelected(true); break;
    case CommandId::ConvertSelectedToWav: convertSelected(false); break;
    case CommandId::ConvertAllToMp3: convertAll(true); break;
    case CommandId::ConvertAllToWav: convertAll(false); break;
    case CommandId::PlayOutput: playOutput(); break;
    case CommandId::DeleteOutput: deleteOutputs(); break;
    case CommandId::SaveAs: saveOutputAs(); break;
    case CommandId::BrowseOutputFolder: browseOutputFolder(); break;
    case CommandId::HelpTopics: openHelp(); break;
    case CommandId::TellAFriend:
    case CommandId::FeedbackAndSupport:
    case CommandId::Homepage:
    case CommandId::CheckLatestVersion: runWebCommand(dialogs_, this, id); break;
    case CommandId::HelpButton:
        if (QWidget* button = commandButton(id))
            popup(kHelpPopup)->popup(button->mapToGlobal(QPoint(0, button->height())));
        break;
    case CommandId::Minimize: showMinimized(); break;
    case CommandId::Close: close(); break;
    case CommandId::MergeMp3: openMergeMp3(); break;
    case CommandId::About: AboutWindow(this, dialogs_).exec(); break;
    // KeepTiming and ExportNames flip straight in the settings. Unlike the output choices, they do
    // not change any button caption.
    case CommandId::KeepTiming: settings_.setKeepTiming(!settings_.keepTiming()); break;
    case CommandId::ExportNames: settings_.setExportNames(!settings_.exportNames()); break;
    case CommandId::Gapless: toggleOutputChoice(&OutputChoices::gapless); break;
    case CommandId::WriteTags: toggleOutputChoice(&OutputChoices::tags); break;
    case CommandId::LosslessAsFlac: toggleOutputChoice(&OutputChoices::flac); break;
    case CommandId::KeepNativeCodecs: toggleOutputChoice(&OutputChoices::native); break;
    case CommandId::SaveSoundtrackMp3: saveSoundtrack(true); break;
    case CommandId::SaveSoundtrackWav: saveSoundtrack(false); break;
    // Separators only appear in menus and run nothing.
    case CommandId::Separator: break;
    }
}

// The dialog gets non-owning pointers to the records in sourceFiles_. It is modal, so the window
// takes no input that could remove a file while the dialog holds them.
void MainWindow::openMergeMp3() {
    std::vector<const SourceFile*> sources;
    for (const auto& file : sourceFiles_)
        sources.push_back(file.get());
    MergeMp3Dialog dialog(this, dialogs_, std::move(sources), [] { openHelp(); });
    dialog.exec();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

// Only drags that carry URLs are accepted; any other drag is refused and shows the no-drop cursor.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Non-local URLs are dropped without notice. The remaining paths may be files, folders or links,
// and addDropped sorts them out. The drop is accepted even when no local path is left.
void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    // The adding runs after the drop is answered, so the file manager is not kept waiting.
    QMetaObject::invokeMethod(this, [this, paths] { addDropped(paths); }, Qt::QueuedConnection);
}

// Help is closed only when the close really goes ahead.
void MainWindow::closeEvent(QCloseEvent* event) {
    // While files are added or converted the window is disabled; a close request from the window
    // system then waits for the work to end (its Cancel is in the progress window).
    if (busyDepth_ > 0) {
        event->ignore();
        return;
    }
    closeHelp();
    event->accept();
}

} // namespace tovarel
