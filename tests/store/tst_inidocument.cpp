/*
 * Feeds small INI files as bytes to IniDocument::parse() and checks what value() finds, what set()
 * and remove() change, and which bytes serialize() gives back. Most tests are tables: a function
 * ending in _data() adds rows, and Qt Test runs the function of the same name once per row.
 * Several writing tests parse their output again, which holds the reading and the writing rules
 * against each other. The input is raw bytes because line ends, byte-order marks and bytes that
 * are not UTF-8 must survive too.
 */
#include "store/IniDocument.h"

#include <QTest>

class TestIniDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsByTheOldRules_data();
    void readsByTheOldRules();
    void rewriteKeepsUnchangedBytes_data();
    void rewriteKeepsUnchangedBytes();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void settingTheValueALineHoldsKeepsTheLine_data();
    void settingTheValueALineHoldsKeepsTheLine();
    void windows1252ValueLoadsAndWritesBackAsUtf8();
    void badInputLoadsWithDefinedResult_data();
    void badInputLoadsWithDefinedResult();
    void newSectionGoesAtTheEnd();
    void lookupsInAnyOrderAgree();
    void numberedValuesAreTheLookupsInOnePass_data();
    void numberedValuesAreTheLookupsInOnePass();
};

void TestIniDocument::readsByTheOldRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<missing>" when there is no such key

    const QByteArray basic = "[Settings]\nTaskman.exe=top\n";
    QTest::newRow("plain") << basic << "Settings"
                           << "Taskman.exe"
                           << "top";
    QTest::newRow("names ignore case") << basic << "SETTINGS"
                                       << "TASKMAN.EXE"
                                       << "top";
    QTest::newRow("missing key") << basic << "Settings"
                                 << "Other"
                                 << "<missing>";
    QTest::newRow("missing section") << basic << "Other"
                                     << "Taskman.exe"
                                     << "<missing>";
    QTest::newRow("blanks around everything")
        << QByteArray("  [ Settings ]  \n\t Key \t=\t  some value \t\n") << "Settings"
        << "Key"
        << "some value";
    // Trimming comes first, then one outer pair goes, so the inner quotes and the blanks between
    // them are left.
    QTest::newRow("double quotes stripped once") << QByteArray("[S]\nK=\"\" a \"\"\n") << "S"
                                                 << "K"
                                                 << "\" a \"";
    QTest::newRow("single quotes stripped") << QByteArray("[S]\nK=' a '\n") << "S"
                                            << "K"
                                            << " a ";
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nK=\"a'\n") << "S"
                                           << "K"
                                           << "\"a'";
    // A lone quote is both the first and the last character, so comparing the ends is not enough:
    // a pair needs two characters.
    QTest::newRow("a lone quote kept") << QByteArray("[S]\nK=\"\n") << "S"
                                       << "K"
                                       << "\"";
    // The blank before the second semicolon makes that line an ordinary key named ;K, so its 2 is
    // found and the commented 1 is not.
    QTest::newRow("comment only at column one") << QByteArray("[S]\n;K=1\n ;K=2\n") << "S"
                                                << ";K"
                                                << "2";
    QTest::newRow("commented key is no key") << QByteArray("[S]\n;K=1\n") << "S"
                                             << ";K"
                                             << "<missing>";
    QTest::newRow("first key wins") << QByteArray("[S]\nK=1\nk=2\n") << "S"
                                    << "K"
                                    << "1";
    // Sections of the same name are not merged: B stands only in the second one, so it counts as
    // missing.
    QTest::newRow("first section wins") << QByteArray("[S]\nA=1\n[s]\nA=2\nB=3\n") << "S"
                                        << "B"
                                        << "<missing>";
    // The bare K must not count as a first K without a value, or it would hide the K=v below it.
    QTest::newRow("line without = is no key") << QByteArray("[S]\nK\nK=v\n") << "S"
                                              << "K"
                                              << "v";
    QTest::newRow("CR-only line ends") << QByteArray("[S]\rA=1\rB=2\r") << "S"
                                       << "B"
                                       << "2";
    QTest::newRow("CRLF line ends") << QByteArray("[S]\r\nA=1\r\n") << "S"
                                    << "A"
                                    << "1";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nA=1\n") << "S"
                                     << "A"
                                     << "1";
    QTest::newRow("value holds =") << QByteArray("[S]\nA=b=c\n") << "S"
                                   << "A"
                                   << "b=c";
    QTest::newRow("empty value") << QByteArray("[S]\nA=\n") << "S"
                                 << "A"
                                 << "";
    QTest::newRow("keys before any section") << QByteArray("A=1\n[S]\n") << "S"
                                             << "A"
                                             << "<missing>";
    QTest::newRow("utf-8 value") << QByteArray("[S]\nA=Caf\xC3\xA9\n") << "S"
                                 << "A" << QString::fromUtf8("Café");
    QTest::newRow("header without ]") << QByteArray("[S\nA=1\n") << "S"
                                      << "A"
                                      << "1";
    QTest::newRow("text after ]") << QByteArray("[S] junk\nA=1\n") << "S"
                                  << "A"
                                  << "1";
    QTest::newRow("last line without newline") << QByteArray("[S]\nA=1") << "S"
                                               << "A"
                                               << "1";
}

void TestIniDocument::readsByTheOldRules()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // value() gives an optional. A text that no row has as a value replaces nullopt, so one
    // comparison tells a missing key from an empty value.
    const auto value = IniDocument::parse(file).value(section, key);
    QCOMPARE(value.value_or(QStringLiteral("<missing>")), expected);
}

// Each row is a file before and after the same three edits: Launch1 set to new, Launch2 set to
// two, Gone removed. Lines that these edits do not concern must come out byte for byte.
void TestIniDocument::rewriteKeepsUnchangedBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The new Launch2 goes below the last key of its section but above the blank line that parts
    // it from [Tail].
    QTest::newRow("comments, blanks, other sections, unknown keys")
        << QByteArray(
               "; mine\n\n[Other]\nx = 1 \n[Settings]\n  Unknown = keep  \nLaunch1=old\n\n[Tail]\ny=2\n")
        << QByteArray("; mine\n\n[Other]\nx = 1 \n[Settings]\n  Unknown = keep  "
                      "\nLaunch1=new\nLaunch2=two\n\n[Tail]\ny=2\n");
    QTest::newRow("CRLF endings and BOM")
        << QByteArray("\xEF\xBB\xBF[Settings]\r\nLaunch1=old\r\nGone=1\r\n")
        << QByteArray("\xEF\xBB\xBF[Settings]\r\nLaunch1=new\r\nLaunch2=two\r\n");
    QTest::newRow("CR-only endings, last one a lone CR")
        << QByteArray("[Settings]\rLaunch1=old\rGone=1\r")
        << QByteArray("[Settings]\rLaunch1=new\rLaunch2=two\r");
    QTest::newRow("last line without newline")
        << QByteArray("[Settings]\nLaunch1=old") << QByteArray("[Settings]\nLaunch1=new\nLaunch2=two\n");
    // A changed line keeps its key as spelled but loses the blanks around the =. The added key
    // goes to the end of the section, behind Z.
    QTest::newRow("changed key keeps its spelling and place")
        << QByteArray("[settings]\nLAUNCH1 = old\nZ=1\ngone=1\n")
        << QByteArray("[settings]\nLAUNCH1=new\nZ=1\nLaunch2=two\n");
    // This Launch1 stands before any header and so belongs to no section: it stays x, and a new
    // one is added under [Settings].
    QTest::newRow("BOM before a changed first line")
        << QByteArray("\xEF\xBB\xBFLaunch1=x\n[Settings]\n")
        << QByteArray("\xEF\xBB\xBFLaunch1=x\n[Settings]\nLaunch1=new\nLaunch2=two\n");
    QTest::newRow("only the first of duplicate keys changes")
        << QByteArray("[Settings]\nLaunch1=a\nLaunch1=b\n")
        << QByteArray("[Settings]\nLaunch1=new\nLaunch1=b\nLaunch2=two\n");
    // If only the first Gone went, lookups would then find gone=2. The second [settings] is out of
    // their reach, so its Gone stays.
    QTest::newRow("a deleted key goes with its repeats")
        << QByteArray("[Settings]\nGone=1\nLaunch1=a\ngone=2\n[Other]\nGone=3\n[settings]\nGone=4\n")
        << QByteArray("[Settings]\nLaunch1=new\nLaunch2=two\n[Other]\nGone=3\n[settings]\nGone=4\n");
}

void TestIniDocument::rewriteKeepsUnchangedBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::parse(before);
    QCOMPARE(doc.serialize(), before);

    doc.set("Settings", u"Launch1", "new");
    doc.set("Settings", u"Launch2", "two");
    doc.remove("Settings", u"Gone");
    QCOMPARE(doc.serialize(), after);
    // No new parse comes between: edits must show in lookups at once, under names in another case
    // too.
    QCOMPARE(doc.value("settings", u"launch2"), std::optional<QString>("two"));
    QCOMPARE(doc.value("Settings", u"Gone"), std::nullopt);
}

// The reader trims blanks and takes off one pair of quotes, so the writer has to protect values
// from both. Written bare, \"a\" would read back as a, and two quotes as nothing.
void TestIniDocument::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Control Panel,/usr/bin/x,/home";
    QTest::newRow("leading blank") << " a";
    QTest::newRow("trailing tab") << "a\t";
    QTest::newRow("enclosed in double quotes") << "\"a\"";
    QTest::newRow("enclosed in single quotes") << "'a'";
    QTest::newRow("just two quotes") << "\"\"";
    QTest::newRow("inner quotes") << "a\"b'c";
    QTest::newRow("empty") << "";
    QTest::newRow("semicolon first") << ";x";
    QTest::newRow("non-latin") << QString::fromUtf8("Ünïcødé ✓");
    // A decoder that takes a leading U+FEFF for a byte-order mark would drop one of the two and
    // return a shorter text.
    QTest::newRow("leading U+FEFF is text") << QStringLiteral("\uFEFF\uFEFFx");
}

void TestIniDocument::valuesReadBackAsWritten()
{
    QFETCH(QString, value);
    IniDocument doc = IniDocument::parse("[Settings]\nK=old\n");
    doc.set("Settings", u"K", value);
    const QByteArray written = doc.serialize();
    QCOMPARE(IniDocument::parse(written).value("Settings", u"K"), std::optional<QString>(value));
}

void TestIniDocument::settingTheValueALineHoldsKeepsTheLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("values"); // set one after the other to K
    QTest::addColumn<QByteArray>("after");

    // A rewritten line would lose the blanks around its =, so their survival shows that set() left
    // the line alone.
    QTest::newRow("blanks around the value stay")
        << QByteArray("[Settings]\nK =  a,b,c\r\nL=x\n") << QStringList{"a,b,c"}
        << QByteArray("[Settings]\nK =  a,b,c\r\nL=x\n");
    QTest::newRow("changed, then set back") << QByteArray("[Settings]\nK=a\nL=x\n") << QStringList{"b", "a"}
                                            << QByteArray("[Settings]\nK=a\nL=x\n");
    // The line reads as a, but the value set has quotes, so the line must change. The empty last
    // column skips the comparison of bytes; only the value read back is checked.
    QTest::newRow("a value in quotes reads without them, so it is not the same")
        << QByteArray("[Settings]\nK=\"a\"\n") << QStringList{"\"a\""} << QByteArray();
    QTest::newRow("the same letters in another case differ")
        << QByteArray("[Settings]\nK=abc\n") << QStringList{"ABC"} << QByteArray("[Settings]\nK=ABC\n");
    // The first sixteen characters agree and the seventeenth differs, so a comparison in blocks of
    // sixteen must look at the remainder as well.
    QTest::newRow("longer than one block, one letter off at the end")
        << QByteArray("[Settings]\nK=0123456789abcdefX\n") << QStringList{"0123456789abcdefY"}
        << QByteArray("[Settings]\nK=0123456789abcdefY\n");
    // The line already reads as this text, but its E9 is not the UTF-8 form, so it is written anew
    // with C3 A9. Comparing character codes with raw bytes would wrongly find the two equal.
    QTest::newRow("a Latin-1 letter is not its byte")
        << QByteArray("[Settings]\nK=0123456789abcdef\xE9\n")
        << QStringList{QStringLiteral("0123456789abcdef\u00E9")}
        << QByteArray("[Settings]\nK=0123456789abcdef\xC3\xA9\n");
}

void TestIniDocument::settingTheValueALineHoldsKeepsTheLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, after);
    IniDocument doc = IniDocument::parse(before);
    for (const QString &value : values)
        doc.set("Settings", u"K", value);
    const QByteArray written = doc.serialize();
    if (!after.isEmpty())
        QCOMPARE(written, after);
    QCOMPARE(IniDocument::parse(written).value("Settings", u"K"), std::optional<QString>(values.last()));
}

// Bytes that are not valid UTF-8 are read as Windows-1252: E9 gives U+00E9, 80 gives the euro sign
// U+20AC, and 81, which has no character there, gives U+0081. Setting the value just read turns
// the line into UTF-8.
void TestIniDocument::windows1252ValueLoadsAndWritesBackAsUtf8()
{
    IniDocument doc = IniDocument::parse("[Settings]\nLaunch1=Caf\xE9,\x80\x81\n");
    const QString expected = QStringLiteral("Caf\u00E9,\u20AC\u0081");
    QCOMPARE(doc.value("Settings", u"Launch1"), std::optional<QString>(expected));

    doc.set("Settings", u"Launch1", *doc.value("Settings", u"Launch1"));
    const QByteArray written = doc.serialize();
    QCOMPARE(written, QByteArray("[Settings]\nLaunch1=Caf\xC3\xA9,\xE2\x82\xAC\xC2\x81\n"));
    QCOMPARE(IniDocument::parse(written).value("Settings", u"Launch1"), std::optional<QString>(expected));
}

void TestIniDocument::badInputLoadsWithDefinedResult_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    // Holds each byte value once, so NUL, CR, LF, [ and = all follow the A line without disturbing
    // what A reads.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    QTest::newRow("binary bytes") << QByteArray("[S]\nA=1\n" + binary) << "1";
    // The length is given because the literal alone would end at the NUL: 4 bytes of header line,
    // 3 of A=x, then NUL, y and LF make 10.
    QTest::newRow("NUL bytes") << QByteArray("[S]\nA=x\0y\n", 10) << QStringLiteral("x") + QChar(0) + u'y';
    QTest::newRow("1 MiB line") << QByteArray("[S]\nA=" + QByteArray(1 << 20, 'v') + "\n")
                                << QString(1 << 20, u'v');
    QTest::newRow("lone CRs") << QByteArray("\r\r[S]\r\rA=1\r") << "1";
    QTest::newRow("duplicate sections") << QByteArray("[S]\nB=0\n[S]\nA=2\n[S]\nA=3\n") << "<missing>";
}

void TestIniDocument::badInputLoadsWithDefinedResult()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const IniDocument doc = IniDocument::parse(file);
    QCOMPARE(doc.value("S", u"A").value_or(QStringLiteral("<missing>")), expected);
    QCOMPARE(doc.serialize(), file);
}

void TestIniDocument::newSectionGoesAtTheEnd()
{
    // Makes four edits in a section the files below lack. Only ConfirmDeletes leaves a trace:
    // Launch9 was not there, and Dropped goes again before writing.
    const auto withChanges = [](const QByteArray &before) {
        IniDocument doc = IniDocument::parse(before);
        doc.set("Settings", u"ConfirmDeletes", "0");
        doc.remove("Settings", u"Launch9");
        doc.set("Settings", u"Dropped", "x");
        doc.remove("Settings", u"Dropped");
        return doc.serialize();
    };
    QCOMPARE(withChanges(""), QByteArray("[Settings]\nConfirmDeletes=0\n"));
    // The last line gets the line end it lacks, or the new header would stick to x=1. Added lines
    // use the file's CR LF.
    QCOMPARE(withChanges("[A]\r\nx=1"), QByteArray("[A]\r\nx=1\r\n[Settings]\r\nConfirmDeletes=0\r\n"));
    // Removing from a section that is not there must not add an empty header for it.
    IniDocument onlyDelete = IniDocument::parse("[A]\n");
    onlyDelete.remove("Settings", u"Launch1");
    QCOMPARE(onlyDelete.serialize(), QByteArray("[A]\n"));
    // Names with other than ASCII letters match case-insensitively too.
    IniDocument unicode = IniDocument::parse(QString::fromUtf8("[Ärger]\nSchlüssel=1\n").toUtf8());
    QCOMPARE(unicode.value(QString::fromUtf8("ärger"), QString::fromUtf8("SCHLÜSSEL")),
             std::optional<QString>("1"));
}

// Lookups in the file's own order take a short cut; every order must give the same.
void TestIniDocument::lookupsInAnyOrderAgree()
{
    // A=dup makes a search that goes on from the last hit step over a repeat. U+212A is the Kelvin
    // sign, which folds to k. D in the second [S] must stay out of reach.
    const QByteArray file =
        QString::fromUtf8("[S]\nA=1\nB=2\nA=dup\nC=3\n\u212A=kelvin\n[T]\nA=t\n[S]\nD=no\n").toUtf8();
    const std::vector<std::pair<QString, QString>> expected{
        {"A", "1"}, {"B", "2"}, {"C", "3"}, {"k", "kelvin"}, {"D", "<missing>"}};
    const IniDocument doc = IniDocument::parse(file);
    const auto lookUp = [&doc](const QString &key) {
        return doc.value(QStringLiteral("S"), key).value_or(QStringLiteral("<missing>"));
    };
    for (const auto &[key, value] : expected) // in file order
        QCOMPARE(lookUp(key), value);
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) // backwards
        QCOMPARE(lookUp(it->first), it->second);
    // The lookup in [T] comes before each one in [S], so a search cannot just go on from where the
    // last one ended.
    for (const auto &[key, value] : expected) { // alternating sections
        QCOMPARE(doc.value(QStringLiteral("T"), u"a"), std::optional<QString>(QStringLiteral("t")));
        QCOMPARE(lookUp(key), value);
    }
}

// numberedValues() lists Launch1, Launch2 and so on by number, not by line, up to the first that
// is missing or empty. Rows may edit the document first, so unsaved changes count too.
void TestIniDocument::numberedValuesAreTheLookupsInOnePass_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("edit"); // "" none; "set N v", "remove N"
    QTest::addColumn<QStringList>("expected");
    // Launch2 stands above Launch1, the second Launch1 is a repeat, and Launch01 is not number 1.
    // Launch5 is only in [T] and the second [S], so the list ends after four values.
    const QByteArray mixed = "[S]\nx=1\nlaunch2=b\nLAUNCH1=a\nLaunch1=dup\nLaunch01=zero\nLaunch3=\"c, d\"\n"
                             "Launch4=\xe9t\xe9\n[T]\nLaunch5=t\n[S]\nLaunch5=not read\n";
    QTest::newRow("case, repeats, quotes, 1252, sections")
        << mixed << "" << QStringList{"a", "b", "c, d", "\u00e9t\u00e9"};
    QTest::newRow("a gap ends it") << QByteArray("[S]\nLaunch1=a\nLaunch3=c\n") << "" << QStringList{"a"};
    QTest::newRow("an empty value ends it")
        << QByteArray("[S]\nLaunch1=a\nLaunch2=\nLaunch3=c\n") << "" << QStringList{"a"};
    QTest::newRow("none") << QByteArray("[S]\nLaunch0=z\nLaunch-1=m\n") << "" << QStringList{};
    QTest::newRow("no section") << QByteArray("[T]\nLaunch1=a\n") << "" << QStringList{};
    QTest::newRow("changed") << mixed << "set 2 B" << QStringList{"a", "B", "c, d", "\u00e9t\u00e9"};
    QTest::newRow("removed") << mixed << "remove 3" << QStringList{"a", "b"};
    // The added Launch5 carries on the list after 4, while the one in the second [S] still plays
    // no part.
    QTest::newRow("added") << mixed << "set 5 e" << QStringList{"a", "b", "c, d", "\u00e9t\u00e9", "e"};
    // The comma parts two steps. Removing takes both Launch1 lines, and the new one comes first
    // wherever its line stands.
    QTest::newRow("removed then set")
        << mixed << "remove 1,set 1 A" << QStringList{"A", "b", "c, d", "\u00e9t\u00e9"};
}

void TestIniDocument::numberedValuesAreTheLookupsInOnePass()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, edit);
    QFETCH(QStringList, expected);
    IniDocument doc = IniDocument::parse(file);
    const QString section = QStringLiteral("s");
    // An empty edit would otherwise give one empty step, and words.at(1) would be out of range.
    for (const QString &step : edit.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(u' ');
        const QString key = QStringLiteral("Launch") + words.at(1);
        if (words.at(0) == QStringLiteral("set"))
            doc.set(section, key, words.at(2));
        else
            doc.remove(section, key);
    }
    const std::vector<QString> values = doc.numberedValues(section, "Launch", 32767);
    QCOMPARE(QStringList(values.cbegin(), values.cend()), expected);
    // The same as a lookup per number, up to the first missing or empty one.
    QStringList oneByOne;
    for (int n = 1;; ++n) {
        const QString value = doc.value(section, QStringLiteral("Launch%1").arg(n)).value_or(QString());
        if (value.isEmpty())
            break;
        oneByOne << value;
    }
    QCOMPARE(oneByOne, expected);
    // With a limit of 2, four values give 2, one gives 1 and none gives 0.
    QCOMPARE(doc.numberedValues(section, "Launch", 2).size(), std::min<std::size_t>(2, expected.size()));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included here, below the
// definition.
QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
