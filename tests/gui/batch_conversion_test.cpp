// Converting from the real main window: Status cells, files on disk, the output list, converting
// again, Cancel in the middle of a batch, and the file manager opening at the end.
#include "app/convert_progress_window.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/ffmpeg_tools.h"
#include "tests/support/sample_movies.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/gui/screenshot.h"
#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QHeaderView>
#include <QUrl>
#include <filesystem>

namespace tovarel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Turns a local path into the URL string form in which the tests compare the folders the launcher
// was asked to show.
QString urlOf(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)).toString(); }

// Both helpers look a source row up by file name through sourceRow and read its Status cell: its
// text, or the tooltip note over it.
class BatchConversionTest : public MainWindowTest {
protected:
    QString statusOf(const QString& name) const { return window->sourceList()->cellText(sourceRow(name), SourceColumn::Status); }
    QString noteOf(const QString& name) const { return window->sourceList()->cellToolTip(sourceRow(name), SourceColumn::Status); }
};

// Files are added in the order c, a, d, b, e and then sorted by column 1, so the test can tell the
// batch's order (adding) from the rows' order (sorted).
TEST_F(BatchConversionTest, ConvertAllFollowsTheOrderOfAddingAndWritesEachStatusInItsRow) {
    // e-gone is written so it can be added and listed, then removed before the batch reaches it,
    // so its conversion fails.
    const std::string gone = put("e-gone.swf", pcmMovie(0.2));
    addFiles({put("c-one.swf", pcmMovie(0.3)), put("a-three.swf", mp3Movie(3)), put("d-none.swf", silentMovie()),
              put("b-clip.flv", readFile(testDataPath("flv/mp3-mono-22050.flv"))), gone});
    fs::remove(gone); // listed, but gone by the time it converts
    window->sourceList()->sortRows(1, true);
    window->show();
    QStringList started;
    // The handler runs as each file starts, inside the batch: the progress bar's value equals the
    // file's number, the window takes no input, and close() is refused.
    QObject::connect(window.get(), &MainWindow::batchFileStarted, window.get(), [&](int number) {
        started << window->progressWindow()->batchLabel()->text();
        EXPECT_EQ(window->progressWindow()->batchBar()->value(), number);
        EXPECT_FALSE(window->isEnabled()) << "the window takes no input during a batch";
        EXPECT_FALSE(window->close()) << "a close request waits for the batch";
    });

    window->runCommand(CommandId::ConvertAllToMp3);

    // The [n/5] numbering follows the adding order, not the sorted rows.
    EXPECT_EQ(started, (QStringList{"[1/5] Converting c-one.swf...", "[2/5] Converting a-three.swf...", "[3/5] Converting d-none.swf...",
                                    "[4/5] Converting b-clip.flv...", "[5/5] Converting e-gone.swf..."}));
    EXPECT_EQ(sourceColumn(1), (QStringList{"a-three.swf", "b-clip.flv", "c-one.swf", "d-none.swf", "e-gone.swf"}));
    // Statuses line up with the sorted rows: three sounds from a-three, none from the silent
    // movie, and "Failure" for the removed file.
    EXPECT_EQ(sourceColumn(2), (QStringList{"3 Sound(s)", "1 Sound(s)", "1 Sound(s)", "0 Sound(s)", "Failure"}));
    // The pointer resting on a Status cell that gave nothing tells why.
    EXPECT_EQ(noteOf("a-three.swf"), "");
    // A row with sounds has no note; a row with none carries kNoSoundsNote.
    EXPECT_EQ(noteOf("d-none.swf"), toQString(kNoSoundsNote));
    EXPECT_TRUE(noteOf("e-gone.swf").startsWith("Cannot open the file: No such file")) << noteOf("e-gone.swf").toStdString();
    // After sorting, e-gone is row 4; the point is 5 pixels into column 2's section at that row's
    // vertical centre, where the tooltip shown must be the same note.
    const QRect goneCell = window->sourceList()->visualItemRect(window->sourceList()->topLevelItem(4));
    const QPoint atGoneStatus(window->sourceList()->header()->sectionViewportPosition(2) + 5, goneCell.center().y());
    EXPECT_EQ(window->sourceList()->toolTipAt(atGoneStatus), noteOf("e-gone.swf")) << "what the tooltip shows";
    // A source with several sounds gets numbered names (_001, _002, ...); a source with one sound
    // gets its base name alone.
    for (const char* produced : {"a-three_001.mp3", "a-three_002.mp3", "a-three_003.mp3", "b-clip.mp3", "c-one.mp3"})
        EXPECT_TRUE(fs::exists(folder.file(produced))) << produced;
    // Only one folder is shown per batch: the one holding c-one.mp3, the first output in adding
    // order, though a-three is the top row.
    EXPECT_EQ(launcher->shown, QStringList{urlOf(folder.file("c-one.mp3"))}) << "the first file of the batch's first source";
    EXPECT_TRUE(window->isEnabled());
    // After the batch the progress window no longer exists, so progressWindow() returns nullptr.
    EXPECT_EQ(window->progressWindow(), nullptr);

    // Nothing was selected: row 0 now is, with its sounds below.
    EXPECT_EQ(window->sourceList()->selectedRow(), 0);
    EXPECT_EQ(outputColumn(1), (QStringList{"a-three_001.mp3", "a-three_002.mp3", "a-three_003.mp3"}));
    EXPECT_EQ(outputColumn(2), (QStringList{"MP3", "MP3", "MP3"}));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "a batch ends without a message";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close()) << "closing works again afterwards";
}

// A movie with sounds that could not be converted says so in its Status cell, and the note over it
// names each one; a movie whose every sound was skipped fails with the reasons.
TEST_F(BatchConversionTest, SkippedSoundsShowInTheStatusAndItsNote) {
    // The movie holds, if asked, one valid 400-byte PCM sound as DefineSound 1, then DefineSound 3
    // in a device-specific format and a DefineSound 7 with three bytes of body: the two sounds the
    // notes list as skipped.
    const auto movieWith = [](bool goodSound) {
        SwfBuilder movie;
        if (goodSound)
            movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 400, Bytes(400, 0x80)));
        movie.add(defineSoundTag(3, soundFormatByte(SoundFormat::DeviceSpecific, 0, true, false), 100, Bytes(20, 1)));
        movie.add(tag(SwfTag::DefineSound, {7, 0, 0x26}));
        movie.add(tag(SwfTag::End, {}));
        return movie.build(SwfCompression::Zlib);
    };
    addFiles({put("a-some.swf", movieWith(true)), put("b-none.swf", movieWith(false))});
    window->show();
    window->runCommand(CommandId::ConvertAllToWav);

    // A movie with one good sound reports it and the skipped count; with none converted the status
    // is "Failure".
    EXPECT_EQ(sourceColumn(2), (QStringList{"1 Sound(s), 2 skipped", "Failure"}));
    // The Status column must be wider than the longest status text, so it is not cut off.
    EXPECT_GT(window->sourceList()->columnWidth(2), window->sourceList()->fontMetrics().horizontalAdvance("1 Sound(s), 2 skipped"))
        << "the status shows whole";
    // Partial success gives a count line and then one line per skipped sound, in tag order;
    // failure gives one sentence, with the reasons joined by "; ".
    EXPECT_EQ(noteOf("a-some.swf"), "2 sounds could not be converted:\nformat 15 (device-specific) in DefineSound 3\n"
                                    "DefineSound 7 shorter than its fields");
    EXPECT_EQ(noteOf("b-none.swf"), "No sound could be converted: 2 sounds skipped: format 15 (device-specific) in "
                                    "DefineSound 3; DefineSound 7 shorter than its fields.");
    const QRect cell = window->sourceList()->visualItemRect(window->sourceList()->topLevelItem(0));
    const QPoint atStatus(window->sourceList()->header()->sectionViewportPosition(2) + 5, cell.center().y());
    EXPECT_EQ(window->sourceList()->toolTipAt(atStatus), noteOf("a-some.swf")) << "what the tooltip shows";
    EXPECT_TRUE(fs::exists(folder.file("a-some.wav")));
    saveScreenshot(*window, "main-window-skipped-sounds");
}

// A clip damaged where a recording broke off converts whole; the note over its status says where
// the damage was passed over.
TEST_F(BatchConversionTest, ADamagedClipConvertsAndItsNoteSaysWhere) {
    // 232 × 1024 = 237568 zero bytes go in after the first 13 bytes, before the first tag, so the
    // note must name exactly that size and offset 13.
    const Bytes whole = readFile(testDataPath("flv/aac-stereo-44100.flv"));
    Bytes damaged(whole.begin(), whole.begin() + 13);
    damaged.resize(13 + 232 * 1024, 0);
    damaged.insert(damaged.end(), whole.begin() + 13, whole.end());
    addFiles({put("broken.flv", damaged)});
    window->show();
    window->runCommand(CommandId::ConvertAllToMp3);
    EXPECT_EQ(sourceColumn(2), QStringList{"1 Sound(s)"});
    EXPECT_EQ(noteOf("broken.flv"), "A damaged stretch of 237568 bytes at offset 13 was passed over.");
    EXPECT_TRUE(fs::exists(folder.file("broken.mp3")));
}

// Keep Timing is a setting of the source popup: checked when on, remembered, and used by the next
// conversion. A stream with two seconds of sound and two without gives 2 s joined, 4 s timed.
TEST_F(BatchConversionTest, KeepTimingIsASettingTheNextConversionUses) {
    // A PCM stream at 11025 Hz over four frames: only frames 0 and 3 carry a block, each one
    // second of tone, so joined blocks give 2 s and timed ones 4 s, with frames 1 and 2 silent.
    Bytes timeline = streamHeadTag(soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false), 11025);
    const Bytes second = littleEndianBytes(tone(440, 1.0, 11025));
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 0 || frame == 3)
            appendBytes(timeline, streamBlockTag(second));
        appendBytes(timeline, tag(SwfTag::ShowFrame, {}));
    }
    SwfBuilder movie;
    MovieHeader header;
    // The frame rate is 8.8 fixed point, so 0x0100 is one frame each second.
    header.frameRate = 0x0100; // a frame a second
    header.frameCount = 4;
    movie.header(header).add(timeline).add(tag(SwfTag::End, {}));
    addFiles({put("speech.swf", movie.build(SwfCompression::Zlib))});
    selectSource("speech.swf");
    // Finds the "&Keep Timing" entry in the source popup and reports it on only if it is checkable
    // and checked; a missing entry fails the test and reads as off.
    const auto keepTimingEntry = [&] {
        for (const QAction* action : window->popup(kSourcePopup)->actions())
            if (action->text() == "&Keep Timing")
                return action->isCheckable() && action->isChecked();
        ADD_FAILURE() << "no Keep Timing entry";
        return false;
    };
    EXPECT_FALSE(keepTimingEntry()) << "off by default";
    window->runCommand(CommandId::ConvertSelectedToWav);
    // Column 3 holds the output's length as mm:ss.
    EXPECT_EQ(outputColumn(3), QStringList{"00:02"});

    window->runCommand(CommandId::KeepTiming);
    // A fresh Settings object reads the stored value, so this proves the command stored it rather
    // than only ticking the menu.
    EXPECT_TRUE(Settings().keepTiming()) << "stored with the settings";
    EXPECT_TRUE(keepTimingEntry());
    window->runCommand(CommandId::ConvertSelectedToWav);
    EXPECT_EQ(outputColumn(3), QStringList{"00:04"});
    window->show();
    QMenu* popup = window->popup(kSourcePopup);
    popup->popup(window->mapToGlobal(QPoint(200, 120)));
    popup->setActiveAction(popup->actions()[4]);
    saveScreenshot(*popup, "source-popup-keep-timing");
    popup->close();

    // Running the command a second time turns the setting off again.
    window->runCommand(CommandId::KeepTiming);
    EXPECT_FALSE(keepTimingEntry());
}

// The output choices are settings of the source popup beside Keep Timing: the buttons and entries
// say what they write, and a click on a button writes it.
TEST_F(BatchConversionTest, OutputChoicesDecideWhatTheCommandsWriteAndSay) {
    addFiles({put("tone.swf", pcmMovie(0.3)), put("voice.flv", readFile(testDataPath("flv/aac-stereo-44100.flv")))});
    window->show();
    auto* wavButton = qobject_cast<QAbstractButton*>(window->commandButton(CommandId::ConvertAllToWav));
    auto* mp3Button = qobject_cast<QAbstractButton*>(window->commandButton(CommandId::ConvertAllToMp3));
    ASSERT_TRUE(wavButton && mp3Button);
    // Each source popup entry's text, with " (on)" appended when it is checked, so ticks are
    // compared as part of the strings.
    const auto popupTexts = [&] {
        QStringList texts;
        for (const QAction* action : window->popup(kSourcePopup)->actions())
            texts << action->text() + (action->isChecked() ? " (on)" : "");
        return texts;
    };
    // A real click on a button is followed by a wait of up to 20 s, until the window takes input
    // again and voice.flv is no longer "Converting"; the short wait after that lets pending events
    // run before the lists are read.
    const auto click = [&](QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isEnabled() && statusOf("voice.flv") != "Converting"; }, 20000));
        QTest::qWait(20);
    };
    // Selecting the source fills the output list with its sounds, and the format column (2) is
    // returned.
    const auto formatsOf = [&](const QString& name) {
        selectSource(name);
        return outputColumn(2);
    };
    EXPECT_EQ(wavButton->text(), "Convert to &WAV");

    // Lossless as FLAC changes the WAV button's text and tooltip and the matching popup entries.
    window->runCommand(CommandId::LosslessAsFlac);
    EXPECT_TRUE(Settings().outputChoices().flac) << "stored with the settings";
    EXPECT_EQ(wavButton->text(), "Convert to FLA&C");
    EXPECT_EQ(wavButton->toolTip(), "Convert all files to FLAC");
    const QStringList flacTexts = popupTexts();
    for (const char* text : {"Co&nvert to FLAC", "Conver&t All to FLAC", "Save So&undtrack as FLAC", "L&ossless as FLAC (on)"})
        EXPECT_TRUE(flacTexts.contains(text)) << text;
    click(wavButton);
    EXPECT_EQ(formatsOf("tone.swf"), QStringList{"FLAC"});
    EXPECT_EQ(formatsOf("voice.flv"), QStringList{"FLAC"});

    window->runCommand(CommandId::KeepNativeCodecs);
    window->runCommand(CommandId::WriteTags);
    window->runCommand(CommandId::Gapless);
    // With the four output choices all on, the MP3 button becomes the keep-codecs command.
    EXPECT_EQ(Settings().outputChoices(), (OutputChoices{true, true, true, true}));
    EXPECT_EQ(mp3Button->text(), "Convert &Native");
    EXPECT_TRUE(popupTexts().contains("Con&vert All Keeping Codecs"));
    saveScreenshot(*window, "main-window-output-choices");
    QMenu* popup = window->popup(kSourcePopup);
    popup->popup(window->mapToGlobal(QPoint(200, 120)));
    saveScreenshot(*popup, "source-popup-output-choices");
    popup->close();
    click(mp3Button);
    EXPECT_EQ(formatsOf("tone.swf"), QStringList{"FLAC"}) << "PCM has no container of its own";
    // The AAC clip keeps its codec as M4A, and with Write Tags on its album tag holds the source
    // file's name, read back with ffprobe.
    EXPECT_EQ(formatsOf("voice.flv"), QStringList{"M4A"});
    const QString m4a = window->outputList()->cellText(0, OutputColumn::Path);
    EXPECT_EQ(ffprobeValue(m4a.toStdString(), "format_tags=album"), "voice.flv") << "tagged";

    // Only FLAC and native codecs are switched off again, which is enough to bring both button
    // texts back; Write Tags and Gapless stay on.
    window->runCommand(CommandId::LosslessAsFlac);
    window->runCommand(CommandId::KeepNativeCodecs);
    EXPECT_EQ(wavButton->text(), "Convert to &WAV");
    EXPECT_EQ(mp3Button->text(), "Convert to &MP3");
    window->hide();
}

// Use Export Names: the next conversion names the exported sound by its name.
TEST_F(BatchConversionTest, ExportNamesNameTheNextConversionsSounds) {
    addFiles({put("game.swf", exportedSoundMovie())});
    selectSource("game.swf");
    window->runCommand(CommandId::ExportNames);
    EXPECT_TRUE(Settings().exportNames());
    window->runCommand(CommandId::ConvertSelectedToWav);
    // With Use Export Names on, the exported sound is named by its export name, the other one by
    // its number.
    EXPECT_EQ(outputColumn(1), (QStringList{"game_001.wav", "game_Hit.wav"}));
}

TEST_F(BatchConversionTest, ConvertingAgainReplacesTheEarlierOutputs) {
    const std::string movie = put("song.swf", mp3Movie(2));
    addFiles({movie, put("other.swf", pcmMovie(0.2))});
    // With no source selected, the selected-file command only shows this message and converts
    // nothing.
    window->runCommand(CommandId::ConvertSelectedToMp3);
    EXPECT_EQ(dialogs.messages, QStringList{"information: You should select a file first."});

    selectSource("song.swf");
    window->runCommand(CommandId::ConvertSelectedToMp3);
    EXPECT_EQ(statusOf("song.swf"), "2 Sound(s)");
    EXPECT_EQ(statusOf("other.swf"), "") << "only the selected file converts";
    EXPECT_EQ(outputColumn(1), (QStringList{"song_001.mp3", "song_002.mp3"}));

    window->runCommand(CommandId::ConvertSelectedToWav);
    // Converting the same source again deletes its earlier outputs before writing the new ones, so
    // the MP3s are gone even though the new files are WAVs.
    EXPECT_FALSE(fs::exists(folder.file("song_001.mp3"))) << "the earlier outputs are deleted first";
    EXPECT_FALSE(fs::exists(folder.file("song_002.mp3")));
    EXPECT_EQ(outputColumn(1), (QStringList{"song_001.wav", "song_002.wav"}));
    EXPECT_EQ(outputColumn(2), (QStringList{"WAV", "WAV"}));
    // Columns 4 to 6 give bits per sample, sample rate and channels of each output.
    EXPECT_EQ(outputColumn(4), (QStringList{"16", "16"}));
    EXPECT_EQ(outputColumn(5), (QStringList{"22.1 kHz", "22.1 kHz"}));
    EXPECT_EQ(outputColumn(6), (QStringList{"Mono", "Mono"}));
    EXPECT_EQ(outputColumn(7), (QStringList{QString::fromStdString(folder.file("song_001.wav")), QString::fromStdString(folder.file("song_002.wav"))}));

    // Converting another file leaves the output list empty; selecting this one shows its sounds.
    selectSource("other.swf");
    window->runCommand(CommandId::ConvertSelectedToMp3);
    EXPECT_EQ(outputColumn(1), QStringList{"other.mp3"});
    // other.swf stays selected, so after Convert All the output list shows its new WAV in place of
    // the MP3.
    window->runCommand(CommandId::ConvertAllToWav);
    EXPECT_EQ(outputColumn(1), QStringList{"other.wav"}) << "the selected file's new sounds";

    // A conversion that fails still removes the earlier files.
    selectSource("song.swf");
    // The source is removed so this conversion fails; its earlier WAVs are still deleted and the
    // output list is left empty.
    fs::remove(movie);
    window->runCommand(CommandId::ConvertSelectedToWav);
    EXPECT_EQ(statusOf("song.swf"), "Failure");
    EXPECT_FALSE(fs::exists(folder.file("song_001.wav")));
    EXPECT_EQ(window->outputList()->rowCount(), 0);
}

// Converting again or Delete removes only files still exactly as the program wrote them; a file
// put at the same path since is left alone.
TEST_F(BatchConversionTest, OnlyFilesStillAsTheProgramWroteThemAreDeleted) {
    addFiles({put("song.swf", pcmMovie(0.2))});
    selectSource("song.swf");
    const std::string written = folder.file("song.mp3");
    const Bytes someoneElses(1000, 0x55);

    // Converting again after the user deleted the output and another program took its name.
    window->runCommand(CommandId::ConvertSelectedToMp3);
    ASSERT_TRUE(fs::exists(written));
    fs::remove(written);
    // The user deleted the output and another program wrote its own bytes under the same name;
    // converting again must keep that file and write elsewhere.
    ASSERT_TRUE(writeFile(written, someoneElses));
    window->runCommand(CommandId::ConvertSelectedToMp3);
    EXPECT_EQ(readFile(written), someoneElses) << "the other program's file survives converting again";
    EXPECT_EQ(statusOf("song.swf"), "1 Sound(s)");
    // OutputColumn::Path is passed as an int to the column helper; value(0) reads the first row,
    // or an empty string if there is none.
    const std::string mine = outputColumn(static_cast<int>(OutputColumn::Path)).value(0).toStdString();
    EXPECT_NE(mine, written) << "the new output took another name";

    // Delete: the listed file was replaced since.
    fs::remove(mine);
    // The listed output is replaced by other bytes, so Delete keeps the file but drops its row and
    // warns; the warning is the second message recorded in this test.
    ASSERT_TRUE(writeFile(mine, someoneElses));
    window->outputList()->selectRow(0);
    window->runCommand(CommandId::DeleteOutput);
    EXPECT_EQ(readFile(mine), someoneElses) << "a replaced file is not deleted";
    EXPECT_EQ(window->outputList()->rowCount(), 0) << "its row goes: the program no longer has a file there";
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].startsWith("warning: These files were changed or replaced after Tovarel wrote them"));
    EXPECT_TRUE(dialogs.messages[1].contains(QString::fromStdString(mine)));

    // And an output still as written is deleted, as always.
    fs::remove(mine);
    // An output still as the program wrote it is replaced by converting again, under the same
    // path, while song.mp3 from the other program stays untouched.
    window->runCommand(CommandId::ConvertSelectedToWav);
    const std::string wav = outputColumn(static_cast<int>(OutputColumn::Path)).value(0).toStdString();
    ASSERT_TRUE(fs::exists(wav));
    window->runCommand(CommandId::ConvertSelectedToWav);
    EXPECT_EQ(outputColumn(static_cast<int>(OutputColumn::Path)).value(0).toStdString(), wav) << "its own earlier file was replaced";
    EXPECT_EQ(readFile(written), someoneElses);
}

// A first WAV pass gives every file an earlier output; the Cancel handler is connected only
// afterwards, so it affects only the MP3 batch.
TEST_F(BatchConversionTest, CancelDuringTheThirdOfFiveFiles) {
    std::vector<std::string> movies;
    for (const char* name : {"1.swf", "2.swf", "3.swf", "4.swf", "5.swf"})
        movies.push_back(put(name, pcmMovie(0.5)));
    addFiles(movies);
    window->show();
    window->runCommand(CommandId::ConvertAllToWav);
    ASSERT_EQ(sourceColumn(2), QStringList(5, "1 Sound(s)"));

    QObject::connect(window.get(), &MainWindow::batchFileStarted, window.get(), [this](int number) {
        if (number == 3)
            window->progressWindow()->cancelButton()->click();
    });
    launcher->shown.clear();
    // 4.swf is selected so that, after the cancel, the output list shows a file the batch never
    // reached.
    selectSource("4.swf"); // a file the batch will not reach
    window->runCommand(CommandId::ConvertAllToMp3);

    // Files 4 and 5 keep their status from the WAV pass, while file 3 shows "Cancelled".
    EXPECT_EQ(sourceColumn(2), (QStringList{"1 Sound(s)", "1 Sound(s)", "Cancelled", "1 Sound(s)", "1 Sound(s)"}));
    EXPECT_EQ(noteOf("3.swf"), toQString(kCancelledNote));
    EXPECT_EQ(outputColumn(1), QStringList{"4.wav"}) << "the selected row's sounds, as they are on disk, are listed again";
    selectSource("3.swf");
    EXPECT_EQ(window->outputList()->rowCount(), 0) << "the cancelled file has nothing left";
    selectSource("4.swf");
    // The list is cleared by hand, and a real click on the already selected row must fill it again
    // from what is on disk.
    window->outputList()->clear();
    QTest::mouseClick(window->sourceList()->viewport(), Qt::LeftButton, {},
                      window->sourceList()->visualItemRect(window->sourceList()->topLevelItem(sourceRow("4.swf"))).center());
    EXPECT_EQ(outputColumn(1), QStringList{"4.wav"}) << "clicking the selected row again fills the list";
    EXPECT_TRUE(fs::exists(folder.file("1.mp3")));
    EXPECT_TRUE(fs::exists(folder.file("2.mp3")));
    EXPECT_FALSE(fs::exists(folder.file("3.mp3"))) << "the cancelled file leaves nothing";
    EXPECT_FALSE(fs::exists(folder.file("3.wav"))) << "its earlier output was deleted as it began";
    EXPECT_TRUE(fs::exists(folder.file("4.wav"))) << "files after the cancelled one are untouched";
    EXPECT_FALSE(fs::exists(folder.file("4.mp3")));
    EXPECT_EQ(window->findChildren<ConvertProgressWindow*>().size(), 0) << "the progress window is gone";
    // The folder of the first output is still shown when a batch is cancelled part way.
    EXPECT_EQ(launcher->shown, QStringList{urlOf(folder.file("1.mp3"))});
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(BatchConversionTest, ACancelAfterAFileIsDoneKeepsItsOutcome) {
    std::vector<std::string> movies;
    for (const char* name : {"1.swf", "2.swf", "3.swf"})
        movies.push_back(put(name, pcmMovie(0.2)));
    addFiles(movies);
    // Cancel is clicked as file 2 finishes: its result stays, and file 3 never starts, so its
    // status stays empty.
    QObject::connect(window.get(), &MainWindow::batchFileFinished, window.get(), [this](int number) {
        if (number == 2)
            window->progressWindow()->cancelButton()->click();
    });
    window->runCommand(CommandId::ConvertAllToWav);
    EXPECT_EQ(sourceColumn(2), (QStringList{"1 Sound(s)", "1 Sound(s)", ""})) << "the second file's sound exists and is listed";
    EXPECT_TRUE(fs::exists(folder.file("2.wav")));
    EXPECT_FALSE(fs::exists(folder.file("3.wav")));
}

// Commands already waiting in the event queue when a batch or an add starts must not run inside
// it: they would free or change the records the work holds.
TEST_F(BatchConversionTest, CommandsQueuedBeforeWorkStartsDoNotRunInsideIt) {
    // Each case queues a command with a zero-delay timer and then starts the work; the queued
    // command must not run while the work handles events, so both rows remain and no message
    // appears.
    const struct {
        CommandId queued;
        CommandId work;
    } cases[] = {
        {CommandId::RemoveAll, CommandId::ConvertAllToMp3},
        {CommandId::Remove, CommandId::ConvertSelectedToWav},
        {CommandId::RemoveAll, CommandId::AddFolder},
        {CommandId::ConvertAllToWav, CommandId::ConvertSelectedToMp3},
    };
    const std::vector<std::string> movies = {put("tree/a.swf", mp3Movie(2)), put("tree/b.swf", pcmMovie(0.2))};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.queued));
        // Each case starts from the same state: both files listed, a.swf selected, and a folder
        // answer ready for AddFolder's dialog.
        window->runCommand(CommandId::RemoveAll);
        addFiles(movies);
        selectSource("a.swf");
        dialogs.folders.push_back(QString::fromStdString(folder.file("tree/")));
        dialogs.messages.clear();
        QTimer::singleShot(0, window.get(), [this, queued = c.queued] { window->runCommand(queued); });
        window->runCommand(c.work);
        EXPECT_EQ(window->sourceList()->rowCount(), 2) << "the queued command did not run";
        EXPECT_TRUE(dialogs.messages.isEmpty());
        if (c.work == CommandId::ConvertSelectedToMp3) {
            EXPECT_EQ(statusOf("b.swf"), "") << "no second batch inside the first";
        }
        // The deferred command is let run once the work has ended, so it does not carry over into
        // the next case.
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace tovarel
