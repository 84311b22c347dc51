// The member export run over a small area: the columns and their order, one row per member, the
// contact pivot (none, two of one kind, a kind without a column, the two spellings of one name),
// filters on a contact kind with and without the contact field, no contact kinds at all, the
// flags, the orders of computed fields and the member number chosen alone.
#include "exchange/mitgl_export_fixture.h"

namespace xtest {
namespace {

using forms::FilterPiece;

FilterPiece condition(const forms::FilterField& f, const QString& op, const QString& value) {
    return {FilterPiece::Kind::Condition, f, op, value};
}

TEST_F(MitglExportTest, ContactsSpreadOverTheirColumnsOneRowPerMember) {
    const auto rows = run({"mitgl.fname", "MITGLTEL.TELBEZ_ID", "mitgl.bankeinzug", "STATUS"});
    EXPECT_EQ(lines(rows), (QStringList{
                               "mkqnr|fname|bankeinzug|statusbez|tel_p|email_p|tel_fax_d",
                               "KQ04|Maier|ja|aktiv|||222",
                               "KQ01|Müller|ja|aktiv|||",
                               "KQ02|O'Neil & <Söhne> \"x\"|nein|passiv|0801 2|b@x.de|",
                               "KQ03|Zeh|nein||||",
                           }));
    // The flag is text of 5 now, the contact columns text of 100.
    EXPECT_EQ(rows.columns[2].type, engine::FieldType::Char);
    EXPECT_EQ(rows.columns[2].width, 5);
    EXPECT_EQ(rows.columns[6].width, 100);
}

TEST_F(MitglExportTest, AFilterOnAContactKindKeepsOnlyItsContacts) {
    const auto phone = condition(field("MITGLTEL.TELBEZ_ID"), "==", "1");
    EXPECT_EQ(lines(run({"mitgl.fname", "MITGLTEL.TELBEZ_ID"}, {phone})),
              (QStringList{"mkqnr|fname|tel_p|email_p|tel_fax_d", "KQ02|O'Neil & <Söhne> \"x\"|0801 2||"}));
    // Without the contact field the two matching contact rows still give one row.
    EXPECT_EQ(lines(run({"mitgl.fname"}, {phone})),
              (QStringList{"mkqnr|fname", "KQ02|O'Neil & <Söhne> \"x\""}));
    // "kein Telefon": the members without any contact row, their contact columns empty.
    const auto none = condition(field("MITGLTEL.TELBEZ_ID"), "==", "999");
    EXPECT_EQ(lines(run({"MITGLTEL.TELBEZ_ID", "mitgl.vname"}, {none})),
              (QStringList{"mkqnr|vname|tel_p|email_p|tel_fax_d", "KQ01|Anna|||"}));
}

TEST_F(MitglExportTest, WithoutContactKindsTheQueryRowsAreWrittenAsTheyAre) {
    sql("DELETE FROM area.telbez");
    EXPECT_EQ(lines(run({"mitgl.fname", "MITGLTEL.TELBEZ_ID", "mitgl.bankeinzug"})),
              (QStringList{
                  "mkqnr|fname|tel_email|bezeichn|bankeinzug",
                  "KQ04|Maier|111||Ja",
                  "KQ04|Maier|222||Ja",
                  "KQ01|Müller|||Ja",
                  "KQ02|O'Neil & <Söhne> \"x\"|0801 1||Nein",
                  "KQ02|O'Neil & <Söhne> \"x\"|0801 2||Nein",
                  "KQ02|O'Neil & <Söhne> \"x\"|b@x.de||Nein",
                  "KQ03|Zeh|www.c.de||",
              }));
}

TEST_F(MitglExportTest, ComputedFieldsOrderByTheirValueWhereverTheyStand) {
    // 2024 minus the year of birth; an empty date counts as year 0.
    EXPECT_EQ(lines(run({"MIALTER"})),
              (QStringList{"mkqnr|Alter", "KQ03|16", "KQ02|34", "KQ01|44", "KQ04|2024"}));
    EXPECT_EQ(lines(run({"mitgl.vname", "MIGEBMO"})).mid(1),
              (QStringList{"KQ01|Anna|5", "KQ02|Bernd|2", "KQ03|Carl|2", "KQ04|Dora|0"}));
    EXPECT_EQ(lines(run({"MIGEBMO", "mitgl.fname", "MIGEBDAY"})).mid(1),
              (QStringList{"KQ04|0|Maier|0", "KQ02|2|O'Neil & <Söhne> \"x\"|28", "KQ03|2|Zeh|29",
                           "KQ01|5|Müller|15"}));
    EXPECT_EQ(lines(run({"JAHREVE"})),
              (QStringList{"mkqnr|JahreVE", "KQ02|14", "KQ01|24", "KQ04|25", "KQ03|2024"}));
    // The department and the status by their names; a member without one first.
    EXPECT_EQ(lines(run({"mitgl.abt_id"})),
              (QStringList{"mkqnr|abteilung", "KQ03|", "KQ01|Bogen", "KQ02|Gewehr", "KQ04|Gewehr"}));
}

TEST_F(MitglExportTest, TheMemberNumberChosenAddsNoColumn) {
    EXPECT_EQ(lines(run({"MITGL.MKQNR"})), (QStringList{"mkqnr", "KQ01", "KQ02", "KQ03", "KQ04"}));
    EXPECT_EQ(lines(run({"mitgl.vname", "MITGL.MKQNR"})).front(), "mkqnr|vname");
    EXPECT_EQ(lines(run({"MITGL.MKQNR", "mitgl.vname", "mitgl.mitgl_buch"})).front(),
              "mkqnr|vname|mitgl_buch");
}

TEST_F(MitglExportTest, RefusedChoicesEndTheRunWithAnError) {
    exchange::MitglExportChoice choice;
    choice.currentYear = 2024;
    EXPECT_FALSE(exchange::buildExport(db(), choice, nullptr).ok()); // no field chosen
    choice.fields = {{"Unbekannt", "mitgl.gibtsnicht", "mitgl", "", "C"}};
    EXPECT_FALSE(exchange::buildExport(db(), choice, nullptr).ok());
    choice.fields = {field("mitgl.fname")};
    const std::vector<std::vector<FilterPiece>> refused = {
        {condition(field("mitgl.beitrag"), ">", "abc")},
        {condition(field("STATUS"), "==", "zwei")},
        {condition(field("mitgl.bankeinzug"), "==", "Ja")},
        {condition({"Unbekannt", "mitgl.gibtsnicht", "mitgl", "", "N"}, "==", "1")},
        {condition(field("mitgl.fname"), "==", "A"), {FilterPiece::Kind::And, {}, {}, {}}},
        {{FilterPiece::Kind::Or, {}, {}, {}}},
    };
    for (const auto& filter : refused) {
        choice.filter = filter;
        EXPECT_FALSE(exchange::buildExport(db(), choice, nullptr).ok()) << filter.front().value.toStdString();
    }
}

} // namespace
} // namespace xtest
