/*
 * Checks how the course table turns network records of twelve layouts into local records and back,
 * and the operations built on it: defaults, selection, repair rules, modification marks and the
 * walk over a subject's courses. A test builds a record as bytes at given offsets, has it read,
 * and compares the fields, where references have become record numbers in the neighbouring tables.
 * Those tables must therefore be filled before a course is read, which the fixture does. Tables,
 * slots and settings are global, so the fixture saves the slots, installs its own tables and puts
 * everything back in the reverse order.
 */
#include "model/tables/SupCours.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupMemoCours.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupRegroupementCours.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupTypologieCours.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <cstring>

namespace {

// Weeks 3, 4 and 10: bytes 18 04 00 ... (week k is bit k mod 8 of byte k div 8).
const std::vector<uint8_t> SemainesCours = Octets({0x18, 0x04, 0, 0, 0, 0, 0});
// Weeks 1 to 52.
const std::vector<uint8_t> Toutes = Octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F});

// Two bytes, low byte first: 45 gives 2D 00 and 300 gives 2C 01.
std::vector<uint8_t> Entier16(int v)
{
    return Octets({v & 0xFF, (v >> 8) & 0xFF});
}

// A record of `taille` bytes with `morceaux` written at their offsets.
std::vector<uint8_t> Enregistrement(int taille, const std::vector<std::pair<int, std::vector<uint8_t>>>& morceaux)
{
    // Bytes that no piece covers stay zero, so a test names just the fields it cares about and a
    // reader sees zero in the gaps.
    std::vector<uint8_t> r(static_cast<std::size_t>(taille), 0);
    for (const auto& [o, b] : morceaux) {
        EXPECT_LE(o + static_cast<int>(b.size()), taille) << "golden record piece at " << o;
        std::copy(b.begin(), b.end(), r.begin() + o);
    }
    return r;
}

// The checkers receive the local record as an untyped pointer, whatever the table; this gives it
// its type back.
const TypeCours& LuCours(const void* p)
{
    return *static_cast<const TypeCours*>(p);
}

TypeDomaineHebdomadaire Domaine(const std::vector<uint8_t>& o)
{
    TypeDomaineHebdomadaire d;
    // Copies exactly 7 bytes, so the vector must hold at least that many.
    std::memcpy(d.octets, o.data(), 7);
    return d;
}

// Weighting 36000 (id 4) record 1, 18000 (id 8) record 2, 9000 (id 12)
// record 3; course types "Aucun" (id 28) record 1, "TD" (id 56) record 2;
// grouping id 9 record 1; memo number 7 (id 264) record 1.
class CoursTest : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        // The slots are global. Their former tables are kept here, before the first replacement,
        // so that TearDown can put back exactly what was there.
        for (int32_t s : {SlotPonderation, SlotTypologieCours, SlotRegroupementCours, SlotMemo, SlotCours, SlotSite})
            avant_[static_cast<std::size_t>(s)] = TableDuSlot(s);
        DefinirTableDuSlot(SlotPonderation, &TablePonderation());
        DefinirTableDuSlot(SlotTypologieCours, &TableTypologieCours());
        DefinirTableDuSlot(SlotRegroupementCours, &TableRegroupementCours());
        DefinirTableDuSlot(SlotMemo, &TableMemos());
        DefinirTableDuSlot(SlotCours, &TableCours());
        DefinirTableDuSlot(SlotSite, &TableSite());
        TableSite().Declarer(Version(6, 0, 7), 16);
        CreerTableSite();
        // Sites travel by number, not by identifier: the records below are sent as 1 and 6 and
        // become records 1 and 2. Identifiers 40 and 80 do not appear in a course's bytes as
        // sites.
        for (auto [id, numero, nom] : {std::tuple{40, 1u, NomSiteParDefaut()}, {80, 6u, std::string("Gymnase")}}) {
            TypeSite& x = SiteCourant();
            x = {};
            x.Identifiant = id;
            x.Numero = numero;
            x.Nom.Affecter(nom);
            ASSERT_TRUE(XiInserer(TableSite().Handle()));
        }
        TablePonderation().Declarer(Version(6, 0, 7), 1);
        TableTypologieCours().Declarer(Version(6, 0, 7), 10);
        TableRegroupementCours().Declarer(Version(6, 0, 7), 25);
        TableMemos().Declarer(Version(6, 0, 7), 26);
        TableCours().Declarer(Version(6, 0, 7), 27);
        CreerTablePonderation();
        CreerTableTypologieCours();
        CreerTableRegroupementCours();
        CreerTableMemos();
        CreerTableCours();
        // Insertion order gives the record numbers expected later: identifier 8 is record 2 and
        // identifier 12 is record 3. Record 1, the weighting of 36000, is also the one a course
        // falls back on.
        for (auto [id, v] : {std::pair{4, 36000u}, {8, 18000u}, {12, 9000u}}) {
            PonderationCourant() = {id, v};
            ASSERT_TRUE(XiInserer(TablePonderation().Handle()));
        }
        for (auto [id, nom] : {std::pair{28, "Aucun"}, {56, "TD"}}) {
            TypeTypologieCours& t = TypologieCoursCourant();
            t = {};
            t.Identifiant = id;
            t.Nom.Affecter(nom);
            ASSERT_TRUE(XiInserer(TableTypologieCours().Handle()));
        }
        RegroupementCoursCourant() = {};
        RegroupementCoursCourant().Identifiant = 9;
        ASSERT_TRUE(XiInserer(TableRegroupementCours().Handle()));
        TypeMemo& m = MemosCourant();
        m = {};
        m.IdentifiantMemo = 264;
        m.NumeroMemo = 7;
        m.TexteMemo.Affecter("Salle B");
        ASSERT_TRUE(XiInserer(TableMemos().Handle()));
        // Keeps the last memo number in step with memo 7 inserted just above.
        DerniersIdentifiants[IndiceDernierMemo] = 7;
        ParametresBase().ActivationCFA = 0;
    }
    void TearDown() override
    {
        ParametresBase().ActivationCFA = 0;
        // The tables are released in the reverse of the order they were created in, courses first,
        // and before their slots are given back to the former tables.
        LibererTableCours();
        LibererTableMemos();
        LibererTableRegroupementCours();
        LibererTableTypologieCours();
        LibererTablePonderation();
        LibererTableSite();
        for (int32_t s : {SlotPonderation, SlotTypologieCours, SlotRegroupementCours, SlotMemo, SlotCours, SlotSite})
            DefinirTableDuSlot(s, avant_[static_cast<std::size_t>(s)]);
        nbtest::Environnement::TearDown();
    }
    std::array<TTableReseau*, NombreTablesModele> avant_{};
};

// The current layout, 102 bytes, as the server sends it.
std::vector<uint8_t> GoldenCourant()
{
    // References are sent as identifiers and must come out as record numbers: weightings 8 and 12
    // as 2 and 3, type 56 as 2, grouping 9 as 1. Memo 7 and site 6 are sent by number and come out
    // as records 1 and 2. Subject 0 reads as record 1. The last field, at 98, ends the record at
    // 102 bytes.
    return Enregistrement(102, {{0, Octets({1, 2})},
                                {2, SemainesCours},
                                {9, Toutes},
                                {16, Octets({1, 6, 2})},
                                {19, Entier16(45)},
                                {21, Entier16(3)},
                                {23, Entier16(3)},
                                {27, Entier32(0)},
                                {31, Entier32(8)},
                                {35, Entier32(12)},
                                {39, Entier32(56)},
                                {47, Entier32(9)},
                                {51, Entier32(-5)},
                                {64, Entier32(77)},
                                {69, Octets({1})},
                                {70, ChaineCourte("ABC", 3)},
                                {74, Entier32(7)},
                                {78, Entier32(40)},
                                {82, ChaineCourte("XYZ", 3)},
                                {86, Reel64(46300.5)},
                                {94, Entier32(0x80190205)},
                                {98, Entier32(6)}});
}

} // namespace

TEST_F(CoursTest, TheTwelveLayoutsReadTheirGoldenRecords)
{
    // The checkers below hold references to these two sets and to the lambdas, which is sound
    // because they are run by VerifierDispositions before this function returns.
    const TypeDomaineHebdomadaire semaines = Domaine(SemainesCours), toutes = Domaine(Toutes);
    // The fields that the layouts from 3.0.0 to 3.0.5 share. The memo text takes a length byte and
    // 33 characters from 74, so it ends at 108, where later fields start. The size passed in only
    // chooses the text, "Labo" for 108 and "Note" otherwise.
    const auto commun301 = [&](int taille) {
        return std::vector<std::pair<int, std::vector<uint8_t>>>{
            {0, Octets({0})},
            {1, Octets({1})},
            {2, SemainesCours},
            {9, Toutes},
            {17, Octets({1})},
            {18, Octets({9})},
            {19, Octets({2})},
            {20, Entier16(45)},
            {22, Entier16(3)},
            {24, Entier16(3)},
            {32, Entier32(8)},
            {36, Entier32(56)},
            {44, Entier32(-5)},
            {64, Entier32(77)},
            {69, Octets({1})},
            {70, ChaineCourte("ABC", 3)},
            {74, ChaineCourte(taille == 108 ? "Labo" : "Note", 33)}};
    };
    // What every 3.x layout from 301 on reads the same way.
    const auto verifierDebut3 = [&](const TypeCours& c) {
        EXPECT_EQ(c.GenreCours, 0);
        EXPECT_EQ(c.EtatPlacement, 1);
        EXPECT_EQ(c.Domaine, semaines);
        EXPECT_EQ(c.DomainePotentiel, toutes);
        EXPECT_EQ(c.Mobile, 1);
        EXPECT_EQ(c.Place, 45);
        EXPECT_EQ(c.Duree, 3);
        EXPECT_EQ(c.NombreSemaines, 3);
        EXPECT_EQ(c.Matiere, 1u);
        EXPECT_EQ(c.Ponderation, 2);
        EXPECT_EQ(c.TypologieCours, 2);
    };
    std::vector<TCasDisposition> cas;
    // 2.0.47: one week set, its count as the number of weeks; a simple course.
    cas.push_back({Version(2, 0, 47), 64,
                   Enregistrement(64, {{0, SemainesCours},
                                       {7, Octets({5})},
                                       {8, Entier16(45)},
                                       {10, Entier16(2)},
                                       {16, Entier32(0)},
                                       {20, Entier32(8)},
                                       {24, Entier32(56)},
                                       {36, Entier32(11)},
                                       {56, Entier32(77)}}),
                   [&](const void* p) {
                       // The record has one set of weeks, which fills both the actual and the
                       // potential weeks, and its 3 bits give the number of weeks. What it does
                       // not carry takes a default: second weighting 1, the conversion as last
                       // operation, the site of record 1.
                       const TypeCours& c = LuCours(p);
                       EXPECT_EQ(c.GenreCours, 2);
                       EXPECT_EQ(c.EtatPlacement, 5);
                       EXPECT_EQ(c.Domaine, semaines);
                       EXPECT_EQ(c.DomainePotentiel, semaines);
                       EXPECT_EQ(c.NombreSemaines, 3);
                       EXPECT_EQ(c.Place, 45);
                       EXPECT_EQ(c.Duree, 2);
                       EXPECT_EQ(c.Ponderation, 2);
                       EXPECT_EQ(c.PonderationT2, 1);
                       EXPECT_EQ(c.TypologieCours, 2);
                       EXPECT_EQ(c.OrdrePlacement, 11);
                       EXPECT_EQ(c.DonneeServeur, 77);
                       EXPECT_EQ(c.Extrait, 1);
                       EXPECT_EQ(c.Visible, 1);
                       EXPECT_EQ(c.TraitementModification, TraitementConversionCours);
                       EXPECT_EQ(c.Site, 1) << "the default site";
                   }});
    // 2.0.118 and 2.9.9: Mobile when the weeks to take differ from the potential weeks' count.
    for (auto [v, taille] : {std::pair{Version(2, 0, 118), 76}, {Version(2, 9, 9), 88}}) {
        // The weeks to take, at 20, are 2 while the potential weeks number 52, so the course must
        // come out mobile. The count is read from that field and not from the three weeks set.
        auto morceaux = std::vector<std::pair<int, std::vector<uint8_t>>>{
            {0, SemainesCours}, {7, Toutes},        {15, Octets({3})}, {16, Entier16(45)},
            {18, Entier16(3)},  {20, Entier16(2)},  {28, Entier32(8)}, {32, Entier32(56)},
            {44, Entier32(11)}, {64, Entier32(77)}, {69, Octets({1})}, {70, ChaineCourte("ABC", 3)}};
        // The larger record adds the user and the date of the last change. The name takes 4 bytes,
        // 74 to 77, and the date starts at 80, the next multiple of 8, which ends the record at
        // 88.
        if (taille == 88) {
            morceaux.push_back({74, ChaineCourte("XYZ", 3)});
            morceaux.push_back({80, Reel64(46300.5)});
        }
        // The size is captured by value because the checker runs after this loop is over; the two
        // week sets outlive it and are taken by reference.
        cas.push_back({v, taille, Enregistrement(taille, morceaux), [taille, &semaines, &toutes](const void* p) {
                           const TypeCours& c = LuCours(p);
                           EXPECT_EQ(c.EtatPlacement, 3);
                           EXPECT_EQ(c.Domaine, semaines);
                           EXPECT_EQ(c.DomainePotentiel, toutes);
                           EXPECT_EQ(c.NombreSemaines, 2);
                           EXPECT_EQ(c.Mobile, 1);
                           EXPECT_EQ(c.Protege, 1);
                           EXPECT_EQ(c.Proprietaire.Texte(), "ABC");
                           if (taille == 88) {
                               EXPECT_EQ(c.UtilisateurModification.Texte(), "XYZ");
                               EXPECT_EQ(c.DateModification, 46300.5);
                           }
                       }});
    }
    // 3.0.0 (301 layout): the byte at 18 is PlaceVariable; the memo travels as text.
    cas.push_back({Version(3, 0, 0), 108, Enregistrement(108, commun301(108)), [&](const void* p) {
                       // Byte 18 holds 9 and is taken as PlaceVariable; the 2 at byte 19 does not
                       // show in the fields checked. The memo is created from its text during the
                       // reading, so it is checked through TexteMemo and not by an expected
                       // number.
                       const TypeCours& c = LuCours(p);
                       verifierDebut3(c);
                       EXPECT_EQ(c.PlaceVariable, 9);
                       EXPECT_EQ(c.OptionsCours, 0);
                       ASSERT_NE(c.Memo, 0);
                       EXPECT_EQ(TexteMemo(static_cast<uint32_t>(c.Memo)), "Labo");
                   }});
    // 3.0.1 (302) and 3.0.4 (305): the byte at 18 is a flag of the options, PlaceVariable at 19.
    for (auto [v, taille] : {std::pair{Version(3, 0, 1), 108}, {Version(3, 0, 4), 112}}) {
        // The 112-byte record is the 108-byte one with a quantity added at the end. Passing 108
        // for both keeps the same memo text.
        auto morceaux = commun301(108);
        if (taille == 112)
            morceaux.push_back({108, Entier32(40)});
        cas.push_back({v, taille, Enregistrement(taille, morceaux), [&, taille](const void* p) {
                           const TypeCours& c = LuCours(p);
                           verifierDebut3(c);
                           // Byte 18 holds 9, but as a flag it only says that an option is on, so
                           // the options become 2 and not 9. PlaceVariable now comes from byte 19.
                           EXPECT_EQ(c.OptionsCours, 2);
                           EXPECT_EQ(c.PlaceVariable, 2);
                           EXPECT_EQ(c.QuantiteCours, taille == 112 ? 40u : 0u);
                       }});
    }
    // 3.0.5 (306) and 3.0.11 (3012, with a grouping at 44: offsets after it move by 4).
    cas.push_back({Version(3, 0, 5), 192,
                   Enregistrement(192, [&] {
                       // Behind the 108 bytes come the quantity at 108, the user at 112 and the
                       // date at 120: the name ends at 116 and the date again starts on a multiple
                       // of 8.
                       auto m = commun301(192);
                       m.push_back({108, Entier32(40)});
                       m.push_back({112, ChaineCourte("XYZ", 3)});
                       m.push_back({120, Reel64(46300.5)});
                       return m;
                   }()),
                   [&](const void* p) {
                       const TypeCours& c = LuCours(p);
                       verifierDebut3(c);
                       EXPECT_EQ(c.QuantiteCours, 40u);
                       EXPECT_EQ(c.UtilisateurModification.Texte(), "XYZ");
                       EXPECT_EQ(TexteMemo(static_cast<uint32_t>(c.Memo)), "Note");
                   }});
    // The date moves by twice the shift because it starts on a multiple of 8. Without the shift
    // the user's name takes 116 to 119 and the date follows at 120; with a shift of 4 the name
    // takes 120 to 123 and the date has to wait until 128.
    const auto commun3012 = [&](int decalage) {
        // decalage: 0 for 3012, 4 for 3027 and 317 (second weighting at 36)
        return std::vector<std::pair<int, std::vector<uint8_t>>>{
            {0, Octets({0})},
            {1, Octets({1})},
            {2, SemainesCours},
            {9, Toutes},
            {17, Octets({1})},
            {18, Octets({9})},
            {19, Octets({2})},
            {20, Entier16(45)},
            {22, Entier16(3)},
            {24, Entier16(3)},
            {32, Entier32(8)},
            {36 + decalage, Entier32(56)},
            {44 + decalage, Entier32(9)},
            {48 + decalage, Entier32(-5)},
            {68 + decalage, Entier32(77)},
            {73 + decalage, Octets({1})},
            {74 + decalage, ChaineCourte("ABC", 3)},
            {78 + decalage, ChaineCourte("Note", 33)},
            {112 + decalage, Entier32(40)},
            {116 + decalage, ChaineCourte("XYZ", 3)},
            {120 + 2 * decalage, Reel64(46300.5)}};
    };
    cas.push_back({Version(3, 0, 11), 192, Enregistrement(192, commun3012(0)), [&](const void* p) {
                       const TypeCours& c = LuCours(p);
                       verifierDebut3(c);
                       EXPECT_EQ(c.OptionsCours, 2);
                       EXPECT_EQ(c.RegroupementCours, 1);
                       EXPECT_EQ(c.OrdrePlacement, -5);
                       EXPECT_EQ(c.DonneeServeur, 77);
                       EXPECT_EQ(c.Proprietaire.Texte(), "ABC");
                       EXPECT_EQ(c.QuantiteCours, 40u);
                       EXPECT_EQ(c.DateModification, 46300.5);
                       // This layout has no second weighting, so the field falls back on record 1.
                       EXPECT_EQ(c.PonderationT2, 1);
                   }});
    // 3.0.26 (3027, flag) and 3.1.6 (317, the options byte as it is).
    for (auto [v, options] : {std::pair{Version(3, 0, 26), 2}, {Version(3, 1, 6), 9}}) {
        // The shift of 4 leaves bytes 36 to 39 free for the second weighting; identifier 12 put
        // there must read as record 3.
        auto morceaux = commun3012(4);
        morceaux.push_back({36, Entier32(12)});
        cas.push_back({v, 200, Enregistrement(200, morceaux), [&, options](const void* p) {
                           const TypeCours& c = LuCours(p);
                           verifierDebut3(c);
                           // Both records carry 9 at byte 18. The earlier layout reduces it to the
                           // flag, 2, while the later one keeps the 9.
                           EXPECT_EQ(c.OptionsCours, options);
                           EXPECT_EQ(c.PonderationT2, 3);
                           EXPECT_EQ(c.RegroupementCours, 1);
                           EXPECT_EQ(c.UtilisateurModification.Texte(), "XYZ");
                           EXPECT_EQ(c.DateModification, 46300.5);
                           EXPECT_EQ(TexteMemo(static_cast<uint32_t>(c.Memo)), "Note");
                       }});
    }
    // 4.0.98 (4099): 103 bytes, the memo by number, the last operation carried.
    cas.push_back({Version(4, 0, 98), 103,
                   Enregistrement(103, {{0, Octets({0, 1})},
                                        {2, SemainesCours},
                                        {9, Toutes},
                                        {17, Octets({1, 6, 2})},
                                        {20, Entier16(45)},
                                        {22, Entier16(3)},
                                        {24, Entier16(3)},
                                        {32, Entier32(8)},
                                        {36, Entier32(12)},
                                        {40, Entier32(56)},
                                        {48, Entier32(9)},
                                        {52, Entier32(-5)},
                                        {69, Entier32(77)},
                                        {74, Octets({1})},
                                        {75, ChaineCourte("ABC", 3)},
                                        {79, Entier32(7)},
                                        {83, Entier32(40)},
                                        {87, ChaineCourte("XYZ", 3)},
                                        {91, Reel64(46300.5)},
                                        {99, Entier32(0x80190205)}}),
                   [&](const void* p) {
                       const TypeCours& c = LuCours(p);
                       verifierDebut3(c);
                       EXPECT_EQ(c.OptionsCours, 6);
                       EXPECT_EQ(c.PlaceVariable, 2);
                       EXPECT_EQ(c.PonderationT2, 3);
                       EXPECT_EQ(c.DonneeServeur, 77);
                       EXPECT_EQ(c.Proprietaire.Texte(), "ABC");
                       EXPECT_EQ(c.Memo, 1);
                       EXPECT_EQ(c.QuantiteCours, 40u);
                       EXPECT_EQ(c.TraitementModification, static_cast<int32_t>(0x80190205u));
                       EXPECT_EQ(c.Site, 1) << "the default site, as the layouts before it";
                   }});
    // Current layout: read, and written back byte for byte.
    cas.push_back({Version(6, 0, 7), 102, GoldenCourant(), [&](const void* p) {
                       const TypeCours& c = LuCours(p);
                       EXPECT_EQ(c.GenreCours, 1);
                       EXPECT_EQ(c.EtatPlacement, 2);
                       EXPECT_EQ(c.Domaine, semaines);
                       EXPECT_EQ(c.DomainePotentiel, toutes);
                       EXPECT_EQ(c.Mobile, 1);
                       EXPECT_EQ(c.OptionsCours, 6);
                       EXPECT_EQ(c.PlaceVariable, 2);
                       EXPECT_EQ(c.Place, 45);
                       EXPECT_EQ(c.Ponderation, 2);
                       EXPECT_EQ(c.PonderationT2, 3);
                       EXPECT_EQ(c.TypologieCours, 2);
                       EXPECT_EQ(c.RegroupementCours, 1);
                       EXPECT_EQ(c.OrdrePlacement, -5);
                       EXPECT_EQ(c.Extrait, 0);
                       EXPECT_EQ(c.Memo, 1);
                       EXPECT_EQ(c.QuantiteCours, 40u);
                       EXPECT_EQ(c.UtilisateurModification.Texte(), "XYZ");
                       EXPECT_EQ(c.TraitementModification, static_cast<int32_t>(0x80190205u));
                       EXPECT_EQ(c.Site, 2);
                   }});
    // One case for each layout: 1 + 2 for the 2.x versions, 8 for the 3.x ones, 1 for 4.0.98 and 1
    // for the current one. It guards against a case lost from the lists above.
    ASSERT_EQ(cas.size(), 12u);
    TServicesFactices s(true); // memos carried as text are created locally
    VerifierDispositions(TableCours(), cas);
}

TEST_F(CoursTest, TheApprenticeshipOptionPutsAnOldRecordsWeightingInTheSecond)
{
    // Must be set before the record is read, since the choice is made during the conversion.
    // Identifier 8 then goes to the second weighting as record 2 and the first takes the default
    // 1; with the option off, the 2.0.47 case above gives the reverse. TearDown clears it again.
    ParametresBase().ActivationCFA = 1;
    std::vector<uint8_t> r = Enregistrement(64, {{0, SemainesCours}, {20, Entier32(8)}});
    VerifierDispositions(TableCours(), {{Version(2, 0, 47), 64, r, [](const void* p) {
                                             EXPECT_EQ(LuCours(p).Ponderation, 1);
                                             EXPECT_EQ(LuCours(p).PonderationT2, 2);
                                         }}});
}

TEST_F(CoursTest, UnresolvedReferencesFallBack)
{
    // The first group holds what is sent, the second the local record numbers expected from it.
    struct Cas {
        const char* Quoi;
        int32_t Ponderation, Type, Regroupement;
        uint32_t Memo;
        int32_t Site;
        int32_t PonderationAttendue, TypeAttendu, RegroupementAttendu, MemoAttendu, SiteAttendu;
    };
    // The fallback depends on the reference. An unknown weighting or type becomes record 1, a
    // grouping or memo becomes 0. An unknown or zero site becomes 0 as well, unlike the older
    // layouts without a site, which give the default site.
    const Cas cas[] = {
        {"everything found", 12, 56, 9, 7, 1, 3, 2, 1, 1, 1},
        {"unknown identifiers", 99, 99, 99, 99, 9, 1, 1, 0, 0, 0},
        {"type zero is none", 8, 0, 0, 0, 0, 2, 1, 0, 0, 0},
        {"a negative type is none", 8, -28, 0, 0, 6, 2, 1, 0, 0, 2},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Quoi);
        std::vector<uint8_t> r = GoldenCourant();
        // The offsets are those of GoldenCourant. Copying from a temporary vector works here
        // because it lives until the end of the statement.
        std::copy_n(Entier32(k.Ponderation).begin(), 4, r.begin() + 31);
        std::copy_n(Entier32(k.Type).begin(), 4, r.begin() + 39);
        std::copy_n(Entier32(k.Regroupement).begin(), 4, r.begin() + 47);
        std::copy_n(Entier32(static_cast<int32_t>(k.Memo)).begin(), 4, r.begin() + 74);
        std::copy_n(Entier32(k.Site).begin(), 4, r.begin() + 98);
        TypeCours c{};
        ASSERT_TRUE(TableCours().VersLocal(TableCours().Definition().Dispositions.back(), r.data(), &c, 102, 0));
        EXPECT_EQ(c.Ponderation, k.PonderationAttendue);
        EXPECT_EQ(c.TypologieCours, k.TypeAttendu);
        EXPECT_EQ(c.RegroupementCours, k.RegroupementAttendu);
        EXPECT_EQ(c.Memo, k.MemoAttendu);
        EXPECT_EQ(c.Site, k.SiteAttendu);
        // The identifier is not among the bytes of the record. In an image it follows from the
        // position: the first course is 102, the second 204, the third 306.
        EXPECT_EQ(c.Identifiant, 102);
    }
}

TEST_F(CoursTest, WritingTheCurrentLayout)
{
    const TDispositionReseau& courante = TableCours().Definition().Dispositions.back();
    TypeCours c{};
    // The golden record is read once, and the loop below works on copies, so a change made by one
    // case does not reach the next.
    ASSERT_TRUE(TableCours().VersLocal(courante, GoldenCourant().data(), &c, 102, 0));
    // Type, Memo and Site are the values expected in the network record, so identifiers and
    // numbers and not record numbers. The site is 6 unless a case says otherwise.
    struct Cas {
        const char* Quoi;
        std::function<void(TypeCours&)> Changer;
        bool Ecrit;
        int32_t Type;
        uint32_t Memo;
        int32_t Site = 6;
    };
    // Writing reverses the lookups: type record 2 goes out as 56, memo record 1 as number 7, site
    // record 2 as number 6. A missing record is treated by field: type 9 does not exist and goes
    // out as 28, the first type, whereas a missing memo or site goes out as 0.
    const Cas cas[] = {
        {"as read", [](TypeCours&) {}, true, 56, 7},
        {"course type 0 written as 0", [](TypeCours& x) { x.TypologieCours = 0; }, true, 0, 7},
        {"a type that is gone writes the first type",
         [](TypeCours& x) { x.TypologieCours = 9; }, true, 28, 7},
        {"a memo gone is written as 0", [](TypeCours& x) { x.Memo = 5; }, true, 56, 0},
        {"no memo", [](TypeCours& x) { x.Memo = 0; }, true, 56, 0},
        {"no site", [](TypeCours& x) { x.Site = 0; }, true, 56, 7, 0},
        {"a site gone", [](TypeCours& x) { x.Site = 7; }, true, 56, 7, 0},
        {"a record not transmitted cancels its write", [](TypeCours& x) { x.NonTransmis = 1; }, false, 0, 0},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Quoi);
        TypeCours x = c;
        k.Changer(x);
        std::vector<uint8_t> r(102, 0);
        // A false answer cancels the record, so its bytes are not looked at afterwards.
        ASSERT_EQ(TableCours().VersReseau(courante, &x, r.data(), 102, 1), k.Ecrit);
        if (!k.Ecrit)
            continue;
        EXPECT_EQ(LireI32(r.data() + 39), k.Type);
        EXPECT_EQ(LireU32(r.data() + 74), k.Memo);
        EXPECT_EQ(LireI32(r.data() + 98), k.Site);
        // The first weighting is untouched by the cases and must still go out as 8, its
        // identifier, although the local field holds 2.
        EXPECT_EQ(LireI32(r.data() + 31), 8);
    }
}

TEST_F(CoursTest, ARecordNotTransmittedIsLeftOutOfTheImage)
{
    std::vector<uint8_t> image(102, 0xFF);
    // The leading block and two courses make three blocks of 102 bytes. With the first course held
    // back, the image written must have two: the leading block and the second course.
    image = image + GoldenCourant() + GoldenCourant();
    std::string erreur;
    ASSERT_TRUE(TableCours().LireImage(image, erreur)) << erreur;
    ASSERT_TRUE(TableCours().AllerA(1));
    CoursCourant().NonTransmis = 1;
    ASSERT_TRUE(XiModifier(TableCours().Handle()));
    EXPECT_EQ(TableCours().EcrireImage().size(), 2u * 102u);
}

TEST_F(CoursTest, DefaultsAskTheServerAndCreateNothingLocally)
{
    {
        TServicesFactices s;
        ValeursParDefautCours();
        // The second call shows that the request is sent again each time and not remembered.
        ValeursParDefautCours();
        ASSERT_EQ(s.Requetes.size(), 2u);
        VerifierRequete(s, CM_VALEURS_PAR_DEFAUT_COURS, 0, {});
    }
    TServicesFactices s(true);
    ValeursParDefautCours();
    EXPECT_EQ(TableCours().Nombre(), 0u);
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(CoursTest, InitialisedCourseTakesTheTablesDefaults)
{
    TypeCours c;
    // Fills the record with a value that is neither zero nor a default, so a field that
    // InitialiserCours fails to set would show. The cast to void* tells the compiler that
    // overwriting the object byte by byte is intended.
    std::memset(static_cast<void*>(&c), 0x5A, sizeof c);
    InitialiserCours(c);
    EXPECT_EQ(c.GenreCours, 2);
    EXPECT_EQ(c.EtatPlacement, 3);
    EXPECT_EQ(c.Extrait, 1);
    EXPECT_EQ(c.Visible, 1);
    EXPECT_EQ(c.Place, static_cast<int32_t>(NbPlaces));
    EXPECT_EQ(c.Matiere, 1u);
    EXPECT_EQ(c.Ponderation, 1); // the weighting of 36000
    EXPECT_EQ(c.TypologieCours, 1); // "Aucun"
    EXPECT_EQ(c.Site, 1);           // the default site
    EXPECT_EQ(c.Memo, 0);
    EXPECT_EQ(c.NonTransmis, 0);
}

TEST_F(CoursTest, SelectionByIdentifierAndTheSubjectIndex)
{
    std::vector<uint8_t> image(102, 0xFF);
    image = image + GoldenCourant() + GoldenCourant();
    std::string erreur;
    ASSERT_TRUE(TableCours().LireImage(image, erreur)) << erreur;
    ASSERT_TRUE(SelectionnerCours(204));
    EXPECT_EQ(TableCours().NumeroCourant(), 2u);
    // No course has identifier 5. The failed search must leave the table where it was, on record
    // 2.
    EXPECT_FALSE(SelectionnerCours(5));
    EXPECT_EQ(TableCours().NumeroCourant(), 2u);
    TypeCours cle{};
    // The golden records carry subject 0, which reads as record 1, so this key matches both
    // courses. The callback returns false to go on, and the count of 2 shows that the walk reached
    // the end.
    cle.Matiere = 1;
    int n = 0;
    TableCours().Parcourir(2, 1, &cle, [&] {
        ++n;
        return false;
    });
    EXPECT_EQ(n, 2);
}

TEST_F(CoursTest, VerifiersReportAndRepairACourse)
{
    std::vector<uint8_t> image(102, 0xFF);
    image = image + GoldenCourant();
    std::string erreur;
    ASSERT_TRUE(TableCours().LireImage(image, erreur)) << erreur;
    // A case damages the course, says which of the two rules must notice it, what its message
    // contains and what the repaired record looks like. The cases run on the same record, each
    // starting from the one repaired before it.
    struct Cas {
        const char* Quoi;
        std::function<void(TypeCours&)> Abimer;
        bool Typologie; // the rule that finds it
        std::string Message;
        std::function<void(const TypeCours&)> Verifier;
    };
    // The literals are cut after \xE8 because a hexadecimal escape takes in as many hexadecimal
    // digits as follow: joined to "der", it would swallow the d and the e.
    const Cas cas[] = {
        {"course type 0", [](TypeCours& c) { c.TypologieCours = 0; }, true, "Impossible d'acc\xE8" "der au type no = 0",
         [](const TypeCours& c) { EXPECT_EQ(c.TypologieCours, 1); }},
        {"course type gone", [](TypeCours& c) { c.TypologieCours = 7; }, true,
         "Impossible d'acc\xE8" "der au type no = 7", [](const TypeCours& c) { EXPECT_EQ(c.TypologieCours, 1); }},
        {"week 0 and week 53",
         [](TypeCours& c) {
             // The set has 7 bytes, so 56 bits, and weeks 0 and 53 have a place in it although a
             // course may only use 1 to 52. Week 53 is bit 5 of byte 6.
             c.Domaine.Inclure(0);
             c.DomainePotentiel.Inclure(53);
         },
         false, "Probl\xE8" "me avec du domaine cours ou potentiel non compris dans [1..52]",
         [](const TypeCours& c) {
             // The repair removes just the weeks out of range: week 3 stays in the actual weeks,
             // and the potential weeks are back to 52.
             EXPECT_FALSE(c.Domaine.Contient(0));
             EXPECT_TRUE(c.Domaine.Contient(3));
             EXPECT_FALSE(c.DomainePotentiel.Contient(53));
             EXPECT_EQ(TMethodesDomaine::NombreSemaines(c.DomainePotentiel), 52);
         }},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Quoi);
        ASSERT_TRUE(TableCours().AllerA(1));
        TypeCours& c = CoursCourant();
        k.Abimer(c);
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
        TVerificateurTypologieCours typologie;
        TVerificateurDomainesCours domaines;
        // The two rules have different types, so one operand is cast to the common base; the other
        // then converts to it and the conditional can give a reference to either.
        TVerificationArticle& regle = k.Typologie ? static_cast<TVerificationArticle&>(typologie) : domaines;
        TVerificationArticle& autre = k.Typologie ? static_cast<TVerificationArticle&>(domaines) : typologie;
        {
            TOptionsVerificationArticle seul(OV_Globale, TypeOptionsVerification{OV_AvecCorrection}, false);
            EXPECT_EQ(autre.Verifier(&seul).Erreur(), nullptr) << "the other rule passes";
        }
        // Created after the other rule has run, so the marks counted below come from the repair
        // alone.
        TServicesFactices s(true);
        TOptionsVerificationArticle options(OV_Globale, TypeOptionsVerification{OV_AvecCorrection}, false);
        auto e = regle.Verifier(&options);
        ASSERT_NE(e.Erreur(), nullptr);
        EXPECT_NE(nbtest::Arbre(e.Erreur()).find(k.Message), std::string::npos) << nbtest::Arbre(e.Erreur());
        // Goes back to the record after the check, so that the fields compared are the stored ones
        // and not what the test had put in the working record.
        ASSERT_TRUE(TableCours().AllerA(1));
        k.Verifier(CoursCourant());
        ASSERT_EQ(s.Marques.size(), 1u);
        // The mark is a pair of kind and slot: 1 is a change, as in the test of local changes
        // below, and 27 is the slot the course table was declared with.
        EXPECT_EQ(s.Marques[0], (std::pair<uint8_t, int32_t>{1, 27}));
        // Running the same rule a second time must find nothing, which shows that the correction
        // was written to the table and not just reported.
        TOptionsVerificationArticle encore(OV_Globale, TypeOptionsVerification{OV_AvecCorrection}, false);
        EXPECT_EQ(regle.Verifier(&encore).Erreur(), nullptr) << "repaired";
    }
}

TEST_F(CoursTest, ALocalChangeRecordsWhoWhenAndUnderWhichOperation)
{
    std::vector<uint8_t> image(102, 0xFF);
    image = image + GoldenCourant();
    std::string erreur;
    ASSERT_TRUE(TableCours().LireImage(image, erreur)) << erreur;
    DefinirCodeUtilisateurCourant("QZA");
    TServicesFactices s(true);
    // Makes this the operation in progress, which a change is expected to record. It is taken off
    // the stack again at the end.
    s.EmpilerTraitement(0x80190205u);
    // This is the function the table definition keeps for being told of a modification. The test
    // calls it directly, with the kind and the slot, so nothing has to be changed through the
    // table first.
    const auto& signaler = TableCours().Definition().ModificationSignalee;
    ASSERT_TRUE(signaler);
    const TDateTime avant = Now();
    ASSERT_TRUE(TableCours().AllerA(1));
    // The order matters: the two calls that must do nothing come first, while the record still has
    // the user "XYZ" from the image. After a call that does mark, they could no longer be told
    // apart from it.
    signaler(2, 27);
    EXPECT_EQ(CoursCourant().UtilisateurModification.Texte(), "XYZ") << "a deletion marks nothing";
    // A global switch. It has to be set back before the last call, and before the test ends, or
    // later changes to courses would go unmarked.
    MarquageModificationCoursSuspendu = true;
    signaler(1, 27);
    EXPECT_EQ(CoursCourant().UtilisateurModification.Texte(), "XYZ") << "suspended";
    MarquageModificationCoursSuspendu = false;
    signaler(1, 27);
    ASSERT_TRUE(TableCours().AllerA(1));
    EXPECT_EQ(CoursCourant().UtilisateurModification.Texte(), "QZA");
    // Greater or equal, because the clock may not have advanced between the two readings.
    EXPECT_GE(CoursCourant().DateModification, avant);
    EXPECT_EQ(CoursCourant().TraitementModification, static_cast<int32_t>(0x80190205u));
    s.DepilerTraitement();
    DefinirCodeUtilisateurCourant("");
}

TEST_F(CoursTest, TheCoursesOfASubject)
{
    // The fixture does not cover the subject slot, so this test saves it, installs its own table
    // and restores it at the end.
    TTableReseau* avant = TableDuSlot(SlotMatiere);
    DefinirTableDuSlot(SlotMatiere, &TableMatiere());
    TableMatiere().Declarer(Version(6, 0, 7), 11);
    CreerTableMatiere();
    for (int32_t id : {228, 456}) {
        TypeMatiere& m = MatiereCourant();
        m = {};
        m.Identifiant = id;
        // Identifiers 228 and 456 give numbers 1 and 2.
        m.Numero = static_cast<uint32_t>(id / 228);
        m.Libelle.Affecter(id == 228 ? "Maths" : "Physique");
        ASSERT_TRUE(XiInserer(TableMatiere().Handle()));
    }
    // Courses of subjects 456, 228, 456.
    std::vector<uint8_t> image(102, 0xFF);
    // Offset 27 is the subject's identifier. The subjects were inserted first because the reading
    // has to find them; the courses then get identifiers 102, 204 and 306 in this order.
    for (int32_t matiere : {456, 228, 456}) {
        std::vector<uint8_t> r = GoldenCourant();
        std::copy_n(Entier32(matiere).begin(), 4, r.begin() + 27);
        image = image + r;
    }
    std::string erreur;
    ASSERT_TRUE(TableCours().LireImage(image, erreur)) << erreur;
    // Course 2 belongs to the other subject, so the walk has to leave it and come back, which the
    // check on the position would catch if it did not. The walk takes its subject from the current
    // record of the subject table, selected on the next line.
    ASSERT_TRUE(TableCours().AllerA(2));
    ASSERT_TRUE(SelectionnerMatiere(456));
    std::vector<int32_t> vus;
    EXPECT_FALSE(ParcourirCoursDeMatiere([&] {
        vus.push_back(TableCours().IdentifiantCourant());
        return false;
    }));
    EXPECT_EQ(vus, (std::vector<int32_t>{102, 306}));
    EXPECT_EQ(TableCours().NumeroCourant(), 2u) << "the course table's position is kept";
    EXPECT_TRUE(ParcourirCoursDeMatiere([] { return true; })) << "stopped";
    // The table is released before its slot goes back to the former one, in the same order as in
    // TearDown.
    LibererTableMatiere();
    DefinirTableDuSlot(SlotMatiere, avant);
}
