// Formulas of the spreadsheet stand-in: the texts the export writes, computed
// on a small fixture with numbers, "-?-" texts, empty cells and the iSetup
// conversion factors on another sheet.
#include <QTest>

#include "platform/errors.h"
#include "sheet/spreadsheet.h"

#include <cmath>

using namespace vt;
using namespace vt::xl;

// Registers Variant with Qt's meta-type system so that it can serve as a QTest data column
// (addColumn<Variant>) and be fetched with QFETCH in results().
Q_DECLARE_METATYPE(vt::xl::Variant)

namespace {
// Wraps a CellError in a Variant so that data rows can state an expected error as briefly as a
// number, for example err(CellError::Div0).
Variant err(CellError e) { return Variant(e); }
}

// Each slot runs against a fresh application and workbook built by init(). The Data sheet holds
// velocities and the iSetup sheet holds conversion factors that formulas reach across sheets.
class TestSheetFormula : public QObject {
    Q_OBJECT
    AppPtr app;
    BookPtr wb;
    SheetPtr data, setup;

private slots:
    // Builds the fixture that every data row relies on. E5, E6 and E9 are numbers, E7 is the text
    // "-?-", E8 is empty and E10:E11 are zeros, so AVERAGE(E5:E9) is (295.5+300.5+310)/3 = 302.
    void init()
    {
        app = CreateApplication();
        wb = app->Workbooks()->Add();
        data = wb->Worksheets(1);
        data->setName(QStringLiteral("Data"));
        setup = wb->Worksheets(2);
        setup->setName(QStringLiteral("iSetup"));
        setup->Range(QStringLiteral("D4"))->setValue(0.06479891);   // grains -> grams
        setup->Range(QStringLiteral("D5"))->setValue(15.43235835);  // grams -> grains
        setup->Range(QStringLiteral("D6"))->setValue(0.3048);       // feet -> metres
        // Velocities with a missing reading ("-?-") and an empty cell between.
        data->Range(QStringLiteral("E5"))->setValue(295.5);
        data->Range(QStringLiteral("E6"))->setValue(300.5);
        data->Range(QStringLiteral("E7"))->setValue(QStringLiteral("-?-"));
        data->Range(QStringLiteral("E9"))->setValue(310);
        data->Range(QStringLiteral("R9"))->setValue(150);           // grains
        // Two equal zeros give N11 an average of 0 and P11 a deviation of 0, which the "percent of
        // zero average" row divides by to get #DIV/0!.
        data->Range(QStringLiteral("E10"))->setValue(0);
        data->Range(QStringLiteral("E11"))->setValue(0);
        data->Range(QStringLiteral("N11"))->setFormula(QStringLiteral("=AVERAGE(E10:E11)"));
        data->Range(QStringLiteral("P11"))->setFormula(QStringLiteral("=STDEV(E10:E11)"));
        // L9, M9, N9 and P9 hold the min, max, average and deviation that later rows reference,
        // for example "spread" is M9-L9 = 310-295.5 = 14.5.
        data->Range(QStringLiteral("L9"))->setFormula(QStringLiteral("=MIN(E5:E9)"));
        data->Range(QStringLiteral("M9"))->setFormula(QStringLiteral("=MAX(E5:E9)"));
        data->Range(QStringLiteral("N9"))->setFormula(QStringLiteral("=AVERAGE(E5:E9)"));
        data->Range(QStringLiteral("P9"))->setFormula(QStringLiteral("=STDEV(E5:E9)"));
    }
    // Drops every handle so that no sheet or workbook outlives its test and the next init() starts
    // from a new application.
    void cleanup() { app.reset(); wb.reset(); data.reset(); setup.reset(); }

    void results_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<Variant>("expected");
        // The sample deviation of 295.5, 300.5 and 310 around 302: the squares 42.25+2.25+64 =
        // 108.5, divided by n-1 = 2, give 54.25, whose root is about 7.3655.
        const double sd = std::sqrt(((295.5 - 302) * (295.5 - 302) + (300.5 - 302) * (300.5 - 302) + 8.0 * 8.0) / 2);
        // The E9 velocity of 310 multiplied by the iSetup D6 factor of 0.3048, which comes to
        // 94.488.
        const double v = 310 * 0.3048;
        QTest::newRow("min skips text and empty") << "=MIN(E5:E9)" << Variant(295.5);
        QTest::newRow("max") << "=MAX(E5:E9)" << Variant(310.0);
        QTest::newRow("average of numbers only") << "=AVERAGE(E5:E9)" << Variant(302.0);
        QTest::newRow("stdev is the sample deviation") << "=STDEV(E5:E9)" << Variant(sd);
        QTest::newRow("stdev of one value") << "=STDEV(E5:E5)" << err(CellError::Div0);
        QTest::newRow("stdev of two equal") << "=STDEV(E10:E11)" << Variant(0.0);
        QTest::newRow("average of text and empty") << "=AVERAGE(E7:E8)" << err(CellError::Div0);
        // Unlike AVERAGE, MIN over a range with no numbers yields 0 rather than an error.
        QTest::newRow("min of nothing") << "=MIN(E7:E8)" << Variant(0.0);
        QTest::newRow("spread") << "=(M9-L9)" << Variant(14.5);
        QTest::newRow("percent of average") << "=(P9* 100)/N9" << Variant(sd * 100 / 302);
        QTest::newRow("percent of zero average") << "=(P11* 100)/N11" << err(CellError::Div0);
        QTest::newRow("text in arithmetic") << "=E7*2" << err(CellError::Value);
        // An empty cell counts as 0 in arithmetic, so 0*2+1 = 1, whereas the text in E7 gives
        // #VALUE!.
        QTest::newRow("empty in arithmetic") << "=E8*2+1" << Variant(1.0);
        QTest::newRow("division by zero") << "=1/0" << err(CellError::Div0);
        QTest::newRow("division by empty") << "=E9/E8" << err(CellError::Div0);
        QTest::newRow("error passes through a function") << "=MIN(E5:E9,1/0)" << err(CellError::Div0);
        // The expected value is -295.5 + 9*2. The power binds before the multiplication, and the
        // unary minus applies only to E5.
        QTest::newRow("precedence and unary minus") << "=-E5+3^2*2" << Variant(-295.5 + 18);
        QTest::newRow("energy, grains and feet") << "=($E9*iSetup!$D$6*$E9*iSetup!$D$6 * ($R9*iSetup!$D$4/2000))"
                                                  << Variant(v * v * (150 * 0.06479891 / 2000));
        QTest::newRow("momentum") << "=($E9*iSetup!$D$6*$R9*iSetup!$D$4)" << Variant(v * 150 * 0.06479891);
        QTest::newRow("power factor metric") << "=($E9/iSetup!$D$6*$R9*iSetup!$D$5/1000)"
                                             << Variant(310 / 0.3048 * 150 * 15.43235835 / 1000);
        QTest::newRow("sheet name in any case") << "=ISETUP!D6*10" << Variant(3.048);
        QTest::newRow("missing sheet") << "=Nosheet!A1+1" << err(CellError::Ref);
        QTest::newRow("unknown function") << "=FOO(1)" << err(CellError::Name);
        QTest::newRow("number text counts as argument") << "=MAX(\"7\",2)" << Variant(7.0);
        QTest::newRow("string result") << "=\"abc\"" << Variant(QStringLiteral("abc"));
        QTest::newRow("empty reference shows 0") << "=E8" << Variant(0.0);
        QTest::newRow("whole column") << "=MAX(E:E)" << Variant(310.0);
        // How the lexer cuts numbers and references.
        QTest::newRow("exponent and fraction") << "=1.5e2/10+.5+2.E1" << Variant(35.5);
        QTest::newRow("signed exponent") << "=25E-1*2" << Variant(5.0);
        // Each spelling names E9, so the sum is 3*310 = 930.
        QTest::newRow("anchored parts, any case") << "=$E$9+e$9+$e9" << Variant(930.0);
        QTest::newRow("whole rows, anchored") << "=MAX($5:9)" << Variant(310.0);
        // Column D is empty and E10:E11 are zeros, so the smallest number over D:E is 0.
        QTest::newRow("column range, anchored") << "=MIN(d:$E)" << Variant(0.0);
        QTest::newRow("four letters are a name") << "=ABCD1" << err(CellError::Name);
        QTest::newRow("eight digits are a name") << "=E12345678" << err(CellError::Name);
        QTest::newRow("dotted name") << "=A1.B" << err(CellError::Name);
        QTest::newRow("quoted sheet") << "='iSetup'!D6*10" << Variant(3.048);
        // A blank between the function name and the bracket is allowed, so the result is
        // MAX(295.5, 300.5) = 300.5.
        QTest::newRow("space before the bracket") << "=MAX (E5:E6)" << Variant(300.5);
        QTest::newRow("function name in any case") << "=Average(E5:E9)+min(1,2)" << Variant(303.0);
        // MIN(E5:E9) = 295.5 is larger than both -MAX(E5:E6)*2 = -601 and 290+(1-1) = 290, so it
        // is the result.
        QTest::newRow("functions inside arguments") << "=MAX(MIN(E5:E9),-MAX(E5:E6)*2,290+(1-1))" << Variant(295.5);
        QTest::newRow("known function without arguments") << "=MAX()" << err(CellError::Value);
        QTest::newRow("unknown function without arguments") << "=FOO()" << err(CellError::Name);
        // Both 1/0 and E7*2 are errors; the Div0 of the earlier argument is the one returned.
        QTest::newRow("first error of the arguments wins") << "=MIN(E5,1/0,E7*2)" << err(CellError::Div0);
    }

    // Writes each formula into X1, checks that its text comes back unchanged, then compares the
    // result type first so that an error cannot pass for a number. Numbers are compared with a
    // tolerance of 1e-9 scaled by max(1, |expected|); other results are compared by their display
    // text.
    void results()
    {
        QFETCH(QString, formula);
        QFETCH(Variant, expected);
        RangePtr cell = data->Range(QStringLiteral("X1"));
        cell->setFormula(formula);
        QCOMPARE(cell->Formula(), formula);
        const Variant got = cell->Value();
        QVERIFY(cell->Value() == got);                              // the result kept reads the same
        QCOMPARE(int(got.type()), int(expected.type()));
        if (expected.isNumber())
            QVERIFY2(std::fabs(got.number() - expected.number()) < 1e-9 * std::max(1.0, std::fabs(expected.number())),
                     qPrintable(got.toString()));
        else
            QCOMPARE(got.displayText(), expected.displayText());
    }

    // A formula of the shape of one read before (the same text but for the
    // rows its cell references name) takes its own rows; anything else that
    // looks like a row number (a sheet's name, an exponent, a row past the
    // sheet) keeps the formula from passing for that shape.
    void formulasOfOneShapeTakeTheirOwnRows_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("expected");                      // NaN: 1004 is raised
        // A double column cannot say "raises", so NaN marks the rows where setFormula must throw.
        const double raised = std::nan("");
        // Column G holds r*r for rows 1 to 12 (set in the test), so MIN(G4:G7) is 4*4 = 16.
        QTest::newRow("range") << "=MIN(G2:G9)" << "=MIN(G4:G7)" << 16.0;
        QTest::newRow("range read backwards") << "=MAX(G9:G2)" << "=MAX(G5:G1)" << 25.0;
        QTest::newRow("range turned round") << "=MAX(G2:G9)" << "=MAX(G9:G3)" << 81.0;
        // $G$5+G6 = 25+36 = 61. Absolute rows also take the second formula's own numbers.
        QTest::newRow("absolute rows") << "=$G$3+G4" << "=$G$5+G6" << 61.0;
        QTest::newRow("lower case") << "=g2*2" << "=g3*2" << 18.0;
        // G03 reads as row 3, so the result is 9*2 = 18.
        QTest::newRow("leading zero") << "=G2*2" << "=G03*2" << 18.0;
        // G12+G1 = 144+1 = 145. A two-digit row in place of a one-digit row still matches the
        // shape.
        QTest::newRow("many digits") << "=G2+G3" << "=G12+G1" << 145.0;
        QTest::newRow("another sheet") << "=G2*iSetup!$D$6" << "=G3*iSetup!$D$6" << 9 * 0.3048;
        // The expected 9 is G3*1 from "=Sheet3!A2+G3" read as its own text: the digit in the sheet
        // name must not be treated as a row to shift.
        QTest::newRow("digit in a sheet's name") << "=Sheet3!A1+G2" << "=Sheet3!A2+G3" << 9.0;
        // 1E3+G2 = 1000+4 = 1004. The exponent's digits are part of a number, not a row.
        QTest::newRow("exponent") << "=1E2+G2" << "=1E3+G2" << 1004.0;
        QTest::newRow("whole columns") << "=MIN(G:G)+G2" << "=MIN(G:G)+G3" << 10.0;
        // Row 4 holds D4 = 4 and G4 = 16, so MIN(4:4) is 4, and adding G2 = 4 gives 8.
        QTest::newRow("whole rows") << "=MIN(3:3)+G2" << "=MIN(4:4)+G2" << 8.0;
        // A row past the sheet's end, like row 0, makes setFormula raise 1004 instead of reusing
        // the first formula's shape.
        QTest::newRow("row past the sheet") << "=G5" << "=G1048577" << raised;
        QTest::newRow("row 0") << "=G5" << "=G0" << raised;
    }
    // X5 receives the first formula so that its shape is known before X6 receives the second. Rows
    // that raise stop after the error number is checked.
    void formulasOfOneShapeTakeTheirOwnRows()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, expected);
        for (int r = 1; r <= 12; ++r)
            data->Cells(r, 7)->setValue(double(r * r));
        data->Range(QStringLiteral("D4"))->setValue(4.0);          // row 4's smallest number
        data->Range(QStringLiteral("X5"))->setFormula(first);
        RangePtr cell = data->Range(QStringLiteral("X6"));
        if (std::isnan(expected)) {
            // The error starts as 0, so a setFormula that does not throw fails the 1004
            // comparison.
            RtError caught(0);
            try {
                cell->setFormula(second);
            } catch (const RtError &e) {
                caught = e;
            }
            QCOMPARE(caught.number, 1004);
            return;
        }
        cell->setFormula(second);
        QCOMPARE(cell->Formula(), second);
        // Sharing a shape must leave the first formula's text intact.
        QCOMPARE(data->Range(QStringLiteral("X5"))->Formula(), first);
        QVERIFY2(std::fabs(cell->Value().number() - expected) < 1e-9, qPrintable(cell->Value().displayText()));
    }

    // Setting E7 to 302 leaves the average at (295.5+300.5+302+310)/4 = 302. Making E5 text then
    // raises MIN(E5:E9) to 300.5, which shows that dependents are recomputed.
    void recalculatesWhenACellChanges()
    {
        RangePtr avg = data->Range(QStringLiteral("N9"));
        QCOMPARE(avg->Value().number(), 302.0);
        data->Range(QStringLiteral("E7"))->setValue(302);          // the missing reading arrives
        QCOMPARE(avg->Value().number(), 302.0);
        data->Range(QStringLiteral("E5"))->setValue(QStringLiteral("-?-"));
        QCOMPARE(data->Range(QStringLiteral("L9"))->Value().number(), 300.5);
        setup->Range(QStringLiteral("D6"))->setValue(1);
        data->Range(QStringLiteral("X1"))->setFormula(QStringLiteral("=E9*iSetup!$D$6"));
        QCOMPARE(data->Range(QStringLiteral("X1"))->Value().number(), 310.0);
        setup->Range(QStringLiteral("D6"))->setValue(2);           // a change on another sheet
        QCOMPARE(data->Range(QStringLiteral("X1"))->Value().number(), 620.0);
        setup->setName(QStringLiteral("Other"));                   // the reference now names no sheet
        QCOMPARE(data->Range(QStringLiteral("X1"))->Value().displayText(), QStringLiteral("#REF!"));
    }

    // Each malformed text must raise 1004, and X2 must end up empty afterwards, so a failed
    // setFormula leaves nothing in the cell.
    void syntaxErrorsRaise1004()
    {
        for (const char *bad : {"=2e", "=E5:", "=A1:B", "=1:C", "=MIN(E5", "=1+", "=E5 E6", "=Data!", "=\"open", "=(1", "=1)", "=@"}) {
            RtError caught(0);
            try {
                data->Range(QStringLiteral("X2"))->setFormula(QString::fromLatin1(bad));
            } catch (const RtError &e) {
                caught = e;
            }
            QVERIFY2(caught.number == 1004, bad);
        }
        QVERIFY(data->Range(QStringLiteral("X2"))->Value().isEmpty());
    }

    void copyMovesRelativeReferences()
    {
        // Copying L5 to M7 shifts by one column and two rows: E$5 becomes F$5, E5 becomes F7 and
        // iSetup!D6 becomes E8, while $R$9 stays as written.
        data->Range(QStringLiteral("L5"))->setFormula(QStringLiteral("=MIN(E$5:E5)+$R$9-iSetup!D6"));
        data->Range(QStringLiteral("L5"))->Copy(data->Range(QStringLiteral("M7")));
        QCOMPARE(data->Range(QStringLiteral("M7"))->Formula(), QStringLiteral("=MIN(F$5:F7)+$R$9-iSetup!E8"));
        // Pushed off the sheet, a reference becomes #REF!.
        data->Range(QStringLiteral("B2"))->setFormula(QStringLiteral("=A1*2"));
        // Moving up and left by one would take A1 to row 0 and column 0, so the reference is
        // written as #REF! and the result is #REF!.
        data->Range(QStringLiteral("B2"))->Copy(data->Range(QStringLiteral("A1")));
        QCOMPARE(data->Range(QStringLiteral("A1"))->Formula(), QStringLiteral("=#REF!*2"));
        QCOMPARE(data->Range(QStringLiteral("A1"))->Value().displayText(), QStringLiteral("#REF!"));
        // Filling a range moves the references along, as the user's fill does.
        data->Range(QStringLiteral("Y5:Y7"))->setFormula(QStringLiteral("=E5*2"));
        QCOMPARE(data->Range(QStringLiteral("Y7"))->Formula(), QStringLiteral("=E7*2"));
        QCOMPARE(data->Range(QStringLiteral("Y6"))->Value().number(), 601.0);
    }

    // Formulas written over and over leave their parts behind in the sheet's
    // pools until the pools are packed; a function kept through the packing
    // must still read its own arguments and its other sheet afterwards, not
    // those of the formulas that were dropped.
    void functionFormulaAfterThePoolsArePacked()
    {
        RangePtr scratch = data->Range(QStringLiteral("X3"));
        // Two hundred rewrites of one cell leave dropped parts in the sheet's pools before the
        // formula that is kept is written.
        for (int i = 0; i < 200; ++i)
            scratch->setFormula(QStringLiteral("=MAX(E5,E6,Data!E9,%1)+MIN(E10,E11)").arg(i));
        const QString text = QStringLiteral("=MAX(E5:E6,iSetup!D4:D6)-MIN(3,E9)");
        RangePtr kept = data->Range(QStringLiteral("X4"));
        kept->setFormula(text);
        // MAX over 295.5, 300.5 and the three iSetup factors is 300.5, and MIN(3, 310) is 3,
        // giving 297.5.
        QCOMPARE(kept->Value().number(), 297.5);
        // Fifteen hundred further rewrites are meant to bring about the packing described above.
        for (int i = 0; i < 1500; ++i)
            scratch->setFormula(QStringLiteral("=MAX(E5,E6,E9,%1)+MIN(E10,E11)").arg(i));
        // With E6 at 400 the result is 400-3 = 397, and with iSetup D5 at 500 it becomes 500-3 =
        // 497. The last scratch text, with i = 1499, evaluates to 1499 because MIN(E10,E11) is 0.
        data->Range(QStringLiteral("E6"))->setValue(400);           // read again, not the last result
        QCOMPARE(kept->Formula(), text);
        QCOMPARE(kept->Value().number(), 397.0);
        setup->Range(QStringLiteral("D5"))->setValue(500);
        QCOMPARE(kept->Value().number(), 497.0);
        QCOMPARE(scratch->Value().number(), 1499.0);
    }

    // Formulas of one shape down a column share their parse, each with its
    // own rows; rewriting many of them packs the pools, after which the
    // others still read their own rows, give back their own texts and follow
    // changes, and a formula of the shape written afresh works as well.
    void formulasOfOneShapeAfterThePoolsArePacked()
    {
        // Column G holds r on row r, so shaped(r) evaluates to 2r + MIN(G1:Gr) = 2r + 1 while G1
        // is 1.
        const auto shaped = [](int r) { return QStringLiteral("=G%1*2+MIN(G1:G%1)").arg(r); };
        for (int r = 1; r <= 300; ++r) {
            data->Cells(r, 7)->setValue(double(r));
            data->Cells(r, 8)->setFormula(shaped(r));
        }
        // Forty rounds rewrite rows 1 to 150; the last round uses 1000+39, hence 1039. Rows 151 to
        // 300 keep the shared shape.
        for (int round = 0; round < 40; ++round)
            for (int r = 1; r <= 150; ++r)
                data->Cells(r, 8)->setFormula(QStringLiteral("=G%1+%2").arg(r).arg(1000 + round));
        for (int r : {1, 150}) {
            QCOMPARE(data->Cells(r, 8)->Formula(), QStringLiteral("=G%1+1039").arg(r));
            QCOMPARE(data->Cells(r, 8)->Value().number(), r + 1039.0);
        }
        for (int r : {151, 200, 300}) {
            QCOMPARE(data->Cells(r, 8)->Formula(), shaped(r));
            QCOMPARE(data->Cells(r, 8)->Value().number(), 2.0 * r + 1);
        }
        // With G1 at -5, row 300 becomes 600-5. The fresh shaped(250) in row 301 gives 500-5
        // because it reads G250, not its own row.
        data->Cells(1, 7)->setValue(-5.0);
        QCOMPARE(data->Cells(300, 8)->Value().number(), 600.0 - 5);
        data->Cells(301, 8)->setFormula(shaped(250));
        QCOMPARE(data->Cells(301, 8)->Value().number(), 500.0 - 5);
    }

    void circularAndLongChainsEndCleanly()
    {
        // The two cells refer to each other; the test requires only that reading Z1 ends with a
        // number.
        data->Range(QStringLiteral("Z1"))->setFormula(QStringLiteral("=Z2+1"));
        data->Range(QStringLiteral("Z2"))->setFormula(QStringLiteral("=Z1+1"));
        QVERIFY(data->Range(QStringLiteral("Z1"))->Value().isNumber());
        // A chain far deeper than the evaluator recurses is still computed.
        data->Range(QStringLiteral("AA1"))->setValue(1);
        // Each filled cell adds 1 to the one above, starting from AA1 = 1, so AA3000 is 3000.
        data->Range(QStringLiteral("AA2:AA3000"))->setFormula(QStringLiteral("=AA1+1"));
        QCOMPARE(data->Range(QStringLiteral("AA3000"))->Value().number(), 3000.0);
    }
};

// QTEST_MAIN supplies main(), which runs each private slot with init() before it and cleanup()
// after it.
QTEST_MAIN(TestSheetFormula)
#include "tst_sheetFormula.moc"
