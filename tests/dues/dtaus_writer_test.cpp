// The DTAUS bytes of a run's rows and the file beside its target: exact record layouts, the
// extension parts by the number of purpose lines, the character set, and the file's failures.
#include "common/AppTest.h"
#include "dues/dtaus_checker.h"
#include "dues/dtaus_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using dues::ASatz;
using dues::CSatz;

QByteArray pad(const QByteArray& s, int width) {
    return s + QByteArray(width - s.size(), ' ');
}

ASatz header() {
    return ASatz{"0128", "A", "LK", "37050198", "SV TELL E.V.", "150324", "0000123456", "0000000000", "1"};
}

// Builds a C record from one to seven purpose lines. The first has a field of its own, so n counts
// only the others: four lines give n = 3, the length 0274 and the extension count 03.
CSatz debit(const QStringList& lines) {
    CSatz c;
    const int n = int(lines.size()) - 1;
    c.c_lang = QStringLiteral("%1").arg(187 + 29 * n, 4, 10, QLatin1Char('0'));
    c.c_art = "C";
    c.c_blz_hb = "37050198";
    c.c_blz_za = "20050550";
    c.c_kto_za = "987654";
    c.c_zahlart = "05000";
    c.c_kto_hb = "123456";
    c.c_betr_eur = "000005000";
    c.c_name_za = "MEIER HANS";
    c.c_empf = "SV TELL E.V.";
    c.c_wkz = "1";
    c.f_18 = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    // Both tables run in step with `lines`. The first line has no kind field, hence the null in
    // `kind`.
    QString* text[] = {&c.c_verw_1, &c.c_verw_2, &c.f_22, &c.f_25, &c.f_27, &c.f_29, &c.f_31};
    QString* kind[] = {nullptr, &c.f_19, &c.f_21, &c.f_24, &c.f_26, &c.f_28, &c.f_30};
    for (int i = 0; i < lines.size(); ++i) {
        *text[i] = lines[i];
        if (kind[i])
            *kind[i] = "02";
    }
    return c;
}

TEST(DtausBytes, OneDebitIsTheHandComputedFile) {
    const QByteArray a = QByteArray("0128") + "A" + "LK" + "37050198" + "00000000" + pad("SV TELL E.V.", 27) +
                         "150324" + "    " + "0000123456" + "0000000000" + QByteArray(47, ' ') + "1";
    // The row's shorter values are widened on the way: account 987654 to ten digits and the
    // nine-digit amount to eleven.
    const QByteArray c1 = QByteArray("0187") + "C" + "37050198" + "20050550" + "0000987654" +
                          "0000000000000" + "05000" + " " + "00000000000" + "37050198" + "0000123456" +
                          "00000005000" + "   " + pad("MEIER HANS", 27) + QByteArray(8, ' ');
    const QByteArray c2 =
        pad("SV TELL E.V.", 27) + pad("BEITRAG 2024", 27) + "1" + "  " + "00" + QByteArray(29 + 29 + 11, ' ');
    // With a single debit the trailer's sums are simply that debit's account, bank code and
    // amount.
    const QByteArray e = QByteArray("0128") + "E" + "     " + "0000001" + "0000000000000" +
                         "00000000000987654" + "00000000020050550" + "0000000005000" + QByteArray(51, ' ');
    const QByteArray file = dues::dtausBytes(header(), {debit({"BEITRAG 2024"})});
    EXPECT_EQ(file, a + c1 + c2 + e);
    EXPECT_EQ(file.size(), 512);
    // The bytes are already known to be right here, so this also tests the checker itself.
    dtest::checkDtaus(file);
}

TEST(DtausBytes, FourLinesFillTheThirdPartsFirstSlot) {
    // Lines two and three sit in the two slots of this part; the fourth goes over to c3, whose
    // other three slots stay blank.
    const QByteArray c2 = pad("SV TELL E.V.", 27) + pad("BEITRAG", 27) + "1" + "  " + "03" + "02" +
                          pad("ZWEI", 27) + "02" + pad("ANNA MEIER    50,00", 27) + QByteArray(11, ' ');
    const QByteArray c3 = QByteArray("02") + pad("OTTO MEIER    25,50", 27) + QByteArray(29 * 3 + 12, ' ');
    const QByteArray file = dues::dtausBytes(
        header(), {debit({"BEITRAG", "ZWEI", "ANNA MEIER    50,00", "OTTO MEIER    25,50"})});
    // One part for A, three for the debit and one for E. The length field reads 187 + 3 * 29 =
    // 274.
    ASSERT_EQ(file.size(), 128 * 5);
    EXPECT_EQ(file.mid(128, 4), "0274");
    EXPECT_EQ(file.mid(256, 128), c2);
    EXPECT_EQ(file.mid(384, 128), c3);
    dtest::checkDtaus(file);
}

TEST(DtausBytes, PurposeLineCountSetsLengthPartsAndSlots) {
    struct Case {
        int lines;
        const char* lang;
        int parts;
    };
    // The step from two to three parts lies between three and four lines, that is between two and
    // three extensions.
    for (const Case& k : {Case{1, "0187", 2}, Case{2, "0216", 2}, Case{3, "0245", 2}, Case{4, "0274", 3},
                          Case{5, "0303", 3}, Case{6, "0332", 3}, Case{7, "0361", 3}}) {
        SCOPED_TRACE(k.lines);
        QStringList lines;
        for (int i = 1; i <= k.lines; ++i)
            lines << QStringLiteral("ZEILE %1").arg(i);
        // The second, short debit shows that the record after one of varying length begins where
        // it should; its two parts and the A and E records make up the rest of the expected size.
        const QByteArray file = dues::dtausBytes(header(), {debit(lines), debit({"NOCH EINE"})});
        EXPECT_EQ(file.size(), 128 * (2 + k.parts + 2));
        const auto content = dtest::checkDtaus(file);
        ASSERT_EQ(content.debits.size(), 2u);
        EXPECT_EQ(content.debits[0].lang, QString::fromLatin1(k.lang));
        EXPECT_EQ(content.debits[0].parts, k.parts);
        EXPECT_EQ(content.debits[0].lines, lines);
        EXPECT_EQ(content.debits[1].lines, QStringList{"NOCH EINE"});
    }
}

TEST(DtausBytes, TextsAreUpperCaseWindows1252OneBytePerCharacter) {
    struct Case {
        QString name;
        QByteArray bytes;
    };
    // A character missing from Windows-1252 becomes one blank, so Łódź yields a blank, Ó, D and a
    // blank. Line breaks become blanks too, and the euro sign is byte 0x80. Literals are split
    // where the next letter would be read as another hex digit.
    for (const Case& k :
         {Case{QString::fromUtf8("Ärger Öl Übel"), "\xC4RGER \xD6L \xDC"
                                                   "BEL"},
          Case{QString::fromUtf8("élan à"), "\xC9LAN \xC0"},
          Case{QString::fromUtf8("Jerzy Łódź"), "JERZY  \xD3"
                                                "D "},
          Case{QString::fromUtf8("a\nb\rc"), "A B C"}, Case{QString::fromUtf8("5 €"), "5 \x80"}}) {
        SCOPED_TRACE(k.name.toStdString());
        CSatz c = debit({"X"});
        c.c_name_za = k.name;
        const QByteArray file = dues::dtausBytes(header(), {c});
        // The payer's name begins at byte 94 of the record's first part, which is index 93 after
        // the 128 bytes of the A record.
        EXPECT_EQ(file.mid(128 + 93, 27), pad(k.bytes, 27));
        dtest::checkDtaus(file);
    }
}

TEST(DtausBytes, PayeeOfTwentySevenCharactersIsWrittenWholeLongerOnesAreCut) {
    const QString exact = QStringLiteral("SCHUETZENGESELLSCHAFT 18XX"); // 26
    ASSERT_EQ(exact.size() + 1, 27);
    // 27 characters fill the field exactly; the longer name is cut after the same 27, so both must
    // give equal bytes and the file keeps its size.
    for (const QString& payee : {exact + QStringLiteral("9"), exact + QStringLiteral("9 ZU OBERDORF")}) {
        ASatz a = header();
        a.a_empf = payee;
        CSatz c = debit({"X"});
        c.c_empf = payee;
        const QByteArray file = dues::dtausBytes(a, {c});
        // The payee is in the A record from byte 24 and again at the start of the C record's
        // second part.
        EXPECT_EQ(file.mid(23, 27), (exact + QStringLiteral("9")).toLatin1());
        EXPECT_EQ(file.mid(256, 27), (exact + QStringLiteral("9")).toLatin1());
        EXPECT_EQ(file.size(), 512);
    }
}

TEST(DtausBytes, NumbersAreReadFromTheirLeadingDigits) {
    CSatz c = debit({"X"});
    // An empty account is written as ten zeros and adds nothing to the account sum. The short bank
    // code stays left-aligned with blanks but counts as 2005 in its sum: 2005 + 20050550 =
    // 20052555.
    c.c_kto_za = "";
    c.c_blz_za = "2005";
    const QByteArray file = dues::dtausBytes(header(), {c, debit({"Y"})});
    EXPECT_EQ(file.mid(128 + 21, 10), "0000000000");
    EXPECT_EQ(file.mid(128 + 13, 8), "2005    ");
    const QByteArray e = file.right(128);
    EXPECT_EQ(e.mid(30, 17), "00000000000987654");
    EXPECT_EQ(e.mid(47, 17), "00000000020052555");
}

TEST(MTransform, SpellsOutTheFourLowerCaseLettersThenUpperCases) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Only ä, ö, ü and ß are spelled out, and that before the upper-casing: in the reverse order ä
    // would already be Ä, which stays a single letter. Other accented letters are just made upper
    // case.
    for (const Case& k :
         {Case{"Jürgen Süßmüller", "JUERGEN SUESSMUELLER"}, Case{"Größe", "GROESSE"}, Case{"Bär", "BAER"},
          Case{"Äpfel Öl Üben", "ÄPFEL ÖL ÜBEN"}, Case{"élan", "ÉLAN"}}) {
        EXPECT_EQ(dues::m_transform(QString::fromUtf8(k.in)), QString::fromUtf8(k.out)) << k.in;
    }
}

// A device that is full after `good` parts and a half: a write takes what still fits.
class ShortDevice : public QIODevice {
public:
    // The extra 64 bytes let the part after the `good` ones begin but not end. The device opens
    // itself and so is ready for writing as soon as it is made.
    explicit ShortDevice(int good) : room_(good * 128 + 64) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Answers the smaller number instead of an error, as on a full disk; a caller notices only by
    // comparing it with the length it asked for.
    qint64 writeData(const char*, qint64 len) override {
        const qint64 taken = std::min(len, room_);
        room_ -= taken;
        return taken;
    }

private:
    qint64 room_;
};

class DtausFileTest : public vtest::AppTest {
protected:
    QString target() const { return homeFile(QStringLiteral("TMP/DTAUS0.TXT")); }
    // Seven parts in all: A, three for the debit with four lines, two for the other, and E.
    dues::DtausParts parts() const {
        return dues::dtausParts(header(), {debit({"A", "B", "C", "D"}), debit({"E"})});
    }
};

TEST_F(DtausFileTest, WritesBesideTheTargetAndReplacesItOnlyAtCommit) {
    QDir().mkpath(homeFile("TMP"));
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // Because the target exists, askReplace puts this question; Ok lets the run go on.
    dialogs
        .expectMessage(QStringLiteral("Datei\n\n") + target() +
                           QStringLiteral("\n\nBereits vorhanden.\n\nSoll diese gelöscht werden?"),
                       QStringLiteral("DTAUS erstellen"), ui::Answer::Ok)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    dues::DtausFile file(target());
    ASSERT_TRUE(file.askReplace());
    ASSERT_EQ(file.write(parts()), dues::DtausFile::Outcome::Written);
    QFile check(target());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // After writing, the old content is still in place: the new bytes are in the temporary file
    // until the commit.
    EXPECT_EQ(check.readAll(), "alt");
    // Closed before the commit, because on Windows an open handle can block the replacement of a
    // file.
    check.close();
    dtest::checkDtausFile(file.temporary());
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(QFile::exists(file.temporary()));
    const auto content = dtest::checkDtausFile(target());
    EXPECT_EQ(content.debits.size(), 2u);
    dialogs.verifyAllConsumed();
}

TEST_F(DtausFileTest, RefusedReplacementAndDiscardLeaveTheTargetAsItWas) {
    QDir().mkpath(homeFile("TMP"));
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    dialogs.expectMessage(QStringLiteral("Datei\n\n") + target() +
                              QStringLiteral("\n\nBereits vorhanden.\n\nSoll diese gelöscht werden?"),
                          QStringLiteral("DTAUS erstellen"), ui::Answer::Cancel);
    {
        // Cancel makes askReplace answer false; nothing is written in this block.
        dues::DtausFile file(target());
        EXPECT_FALSE(file.askReplace());
    }
    {
        // The block ends the object's life without a commit, and its destructor removes the
        // temporary file.
        dues::DtausFile file(target());
        ASSERT_EQ(file.write(parts()), dues::DtausFile::Outcome::Written);
        EXPECT_TRUE(QFile::exists(file.temporary()));
    } // not committed: the temporary file goes
    EXPECT_FALSE(QFile::exists(target() + QStringLiteral(".tmp")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "alt");
    dialogs.verifyAllConsumed();
}

TEST_F(DtausFileTest, ARunOfManyDebitsIsWrittenInPiecesAsOneWhole) {
    // More parts than go out at once, records of two and three parts across the pieces, texts
    // shared by every debit and texts of their own.
    std::vector<CSatz> rows;
    // Copies of this record share their text data, as Qt strings do until one is changed, whereas
    // every third debit builds its texts anew.
    const CSatz shared = debit({"BEITRAG 2024", "DANKE"});
    // 234 of the 700 debits take three parts and 466 take two: 1634 parts, with A and E 1636, or
    // 209408 bytes.
    for (int i = 0; i < 700; ++i) {
        CSatz c = i % 3 == 0 ? debit({"BEITRAG 2024", "DANKE", "KIND A", "KIND B"}) : shared;
        c.c_name_za = QStringLiteral("MITGLIED %1").arg(i);
        c.c_kto_za = QString::number(1000 + i);
        c.c_betr_eur = QStringLiteral("%1").arg(100 * (i + 1), 9, 10, QLatin1Char('0'));
        rows.push_back(c);
    }
    dues::DtausFile file(target());
    // This overload takes the rows themselves instead of finished parts; the result must equal
    // what dtausBytes builds in memory in one go.
    ASSERT_EQ(file.write(header(), rows), dues::DtausFile::Outcome::Written);
    ASSERT_TRUE(file.commit());
    QFile written(target());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, dues::dtausBytes(header(), rows));
    const auto content = dtest::checkDtaus(bytes);
    ASSERT_EQ(content.debits.size(), rows.size());
    // 698 is not divisible by 3, so it has the two shared lines; 699 is and has four. Its amount
    // is 100 * 700 = 70000.
    EXPECT_EQ(content.debits[698].name, "MITGLIED 698");
    EXPECT_EQ(content.debits[698].lines, (QStringList{"BEITRAG 2024", "DANKE"}));
    EXPECT_EQ(content.debits[699].cents, 70000u);
    EXPECT_EQ(content.debits[699].lines.size(), 4);
}

// A plain file named TMP keeps the folder of that name from being made, so the write fails at
// creation, before any bytes go out.
TEST_F(DtausFileTest, AFolderThatIsAFileMakesTheFileUncreatable) {
    QFile blocker(homeFile("TMP"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs
        .expectMessage(QStringLiteral("Datei\n\n") + target() +
                           QStringLiteral("\n\nkonnte nicht erstellt werden."),
                       QStringLiteral("DTAUS - Fehler"))
        .withIcon(ui::Icon::Information);
    dues::DtausFile file(target());
    EXPECT_EQ(file.write(parts()), dues::DtausFile::Outcome::Failed);
    dialogs.verifyAllConsumed();
}

TEST_F(DtausFileTest, AShortPartNamesItsRecordAndLeavesNoFile) {
    // Parts: A, C(3 parts), C(2 parts), E.
    struct Case {
        int good;
        const char* caption;
    };
    // With 0 good parts the A record is cut, with 1 the first part of the first debit, with 5 the
    // second part of the second debit, and with 6 the E record. Both debits give the same caption,
    // so the number in it is not the debit's position.
    for (const Case& k : {Case{0, "DTAUS - Fehler"}, Case{1, "C-Satz(1) - Fehler"},
                          Case{5, "C-Satz(1) - Fehler"}, Case{6, "E-Satz - Fehler"}}) {
        SCOPED_TRACE(k.good);
        dialogs
            .expectMessage(QStringLiteral("Fehler beim Schreiben in die DTAUS."),
                           QString::fromLatin1(k.caption))
            .withIcon(ui::Icon::Information);
        QDir().mkpath(homeFile("TMP"));
        // The short device keeps no bytes on disk, so an actual file is put at the temporary path:
        // only then does the check below show that a failed write removes it.
        QFile tmp(target() + QStringLiteral(".tmp"));
        ASSERT_TRUE(tmp.open(QIODevice::WriteOnly)); // the device stands in for it
        tmp.close();
        // The second argument supplies the device to write to; the path it is given is ignored
        // here.
        dues::DtausFile file(target(),
                             [good = k.good](const QString&) { return std::make_unique<ShortDevice>(good); });
        EXPECT_EQ(file.write(parts()), dues::DtausFile::Outcome::Failed);
        EXPECT_FALSE(QFile::exists(file.temporary()));
        EXPECT_FALSE(QFile::exists(target()));
        dialogs.verifyAllConsumed();
    }
}

TEST_F(DtausFileTest, AFailedReplacementNamesTheTemporaryFileAndKeepsIt) {
    dues::DtausFile file(target());
    ASSERT_EQ(file.write(parts()), dues::DtausFile::Outcome::Written);
    // A folder with content where the file should go cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(target() + QStringLiteral("/inhalt")));
    // The message gives the temporary path because, after a failed replacement, the finished data
    // lies only there.
    dialogs.expectMessage(QStringLiteral("Datei\n\n") + target() +
                              QStringLiteral("\n\nkonnte nicht ersetzt werden. Die DTAUS liegt in\n\n") +
                              file.temporary(),
                          QStringLiteral("DTAUS - Fehler"));
    EXPECT_FALSE(file.commit());
    // discard() must leave the file alone after a failed commit, although it would otherwise
    // remove it: the user was just told to find the data there.
    file.discard();
    EXPECT_TRUE(QFile::exists(file.temporary()));
    dtest::checkDtausFile(file.temporary());
    dialogs.verifyAllConsumed();
}

} // namespace
