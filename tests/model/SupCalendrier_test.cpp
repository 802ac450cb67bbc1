/*
 * Checks how calendar records are read, written and created. Corps builds the 100 bytes that
 * follow the name in a record and VerifierCorps checks them from the same starting byte, so the
 * layout and copy tests share both. The fixture creates the table at version 6.0.7 for each test,
 * and records come from an image or are inserted as if received. Creation is tried in local mode,
 * where the record appears at once, and in client mode, where a request goes out and the answer
 * brings the record in.
 */
#include "model/tables/SupCalendrier.h"

#include "HarnaisTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using D = TypeDomaineHebdomadaire;

// Gives the bytes of a week set in the order they have in memory, which is also the order a
// network record carries them in.
std::vector<uint8_t> SemainesCalendrier(const D& d)
{
    return std::vector<uint8_t>(std::begin(d.octets), std::end(d.octets));
}

// The five week sets and the period data of a calendar record.
std::vector<uint8_t> Corps(uint8_t motif)
{
    std::vector<uint8_t> r = SemainesCalendrier(D::Intervalle(2, 50)) + SemainesCalendrier(D::Intervalle(2, 10)) +
                             SemainesCalendrier(D::Intervalle(11, 20)) + SemainesCalendrier(D::Intervalle(21, 35)) +
                             SemainesCalendrier(D::Intervalle(36, 50));
    // Each byte is motif + i cut to eight bits, so neighbours differ and a shifted read shows:
    // motif 5 gives 5, 6, 7 and so on.
    for (int i = 0; i < TailleDonneesPeriodes; ++i)
        r.push_back(static_cast<uint8_t>(motif + i));
    return r;
}

void VerifierCorps(const TypeCalendrier& c, uint8_t motif)
{
    // These week sets repeat those of Corps, and a change to one side needs the same change on the
    // other.
    EXPECT_EQ(c.Annee, D::Intervalle(2, 50));
    EXPECT_EQ(c.Periodes[0], D::Intervalle(2, 10));
    EXPECT_EQ(c.Periodes[1], D::Intervalle(11, 20));
    EXPECT_EQ(c.Periodes[2], D::Intervalle(21, 35));
    EXPECT_EQ(c.Periodes[3], D::Intervalle(36, 50));
    for (int i = 0; i < TailleDonneesPeriodes; ++i)
        EXPECT_EQ(c.DonneesPeriodes[i], static_cast<uint8_t>(motif + i)) << i;
}

class CalendrierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableCalendrier().Declarer(Version(6, 0, 7), 2);
        CreerTableCalendrier();
    }
    void TearDown() override { LibererTableCalendrier(); }
    static void Recu(int32_t id, const std::string& nom)
    {
        // The current record serves as the buffer for the insertion. It is reset first so that the
        // weeks and periods, which are not set here, do not come from the record used before.
        InitialiserCalendrier();
        CalendrierCourant().Identifiant = id;
        CalendrierCourant().Nom.Affecter(nom);
        ASSERT_TRUE(XiInserer(TableCalendrier().Handle()));
    }
};

} // namespace

TEST_F(CalendrierTest, NetworkLayoutsByVersion)
{
    // nom and motif are captured by value because the check returned runs after attendu has ended,
    // when references to its parameters would dangle.
    auto attendu = [](const std::string& nom, uint8_t motif) {
        return [nom, motif](const void* p) {
            const auto& c = *static_cast<const TypeCalendrier*>(p);
            EXPECT_EQ(std::string(c.Nom.Texte()), nom);
            VerifierCorps(c, motif);
        };
    };
    // The name is a length byte and a fixed field, which makes 1 + 10 + 100 = 111 bytes up to
    // 5.0.98 and 1 + 30 + 100 = 131 from 5.0.99. Trimestre1 fills all ten characters of the older
    // field.
    VerifierDispositions(TableCalendrier(),
                         {{Version(5, 0, 98), 111, ChaineCourte("Semestres", 10) + Corps(1), attendu("Semestres", 1)},
                          {Version(5, 0, 98), 111, ChaineCourte("Trimestre1", 10) + Corps(7), attendu("Trimestre1", 7)},
                          {Version(5, 0, 99), 131, ChaineCourte("Calendrier des classes de BTS", 30) + Corps(9),
                           attendu("Calendrier des classes de BTS", 9)},
                          {Version(6, 0, 7), 131, ChaineCourte("", 30) + Corps(0), attendu("", 0)}});
}

TEST_F(CalendrierTest, AnOldRecordIsWrittenInTheCurrentLayout)
{
    TableCalendrier().Declarer(Version(5, 0, 0), 2);
    CreerTableCalendrier();
    std::string erreur;
    ASSERT_TRUE(TableCalendrier().LireImage(std::vector<uint8_t>(111, 0xFF) + ChaineCourte("Annuel", 10) + Corps(3),
                                            erreur))
        << erreur;
    // Declaring another version without creating the table again keeps the record already read and
    // changes the layout it is written in. The leading block of 0xFF bytes is one record long, so
    // it grows from 111 to 131 as well.
    TableCalendrier().Declarer(Version(6, 0, 7), 2);
    EXPECT_EQ(TableCalendrier().EcrireImage(),
              std::vector<uint8_t>(131, 0xFF) + ChaineCourte("Annuel", 30) + Corps(3));
}

TEST_F(CalendrierTest, CommonUnitChecks)
{
    TCasUnite c;
    c.Creer = [] { return CreerCalendrier("Semestres"); };
    c.CodeCreation = CM_CREER_CALENDRIER;
    c.Requete = ChaineCourte("Semestres", 30);
    c.Identifiant = 262;
    c.Recevoir = [](int32_t id) { Recu(id, "Semestres"); };
    c.Defauts = [] { CreerCalendriersParDefaut(); };
    c.CodeDefauts = CM_CREER_CALENDRIERS_PAR_DEFAUT;
    VerifierUnite(TableCalendrier(), c);
}

TEST_F(CalendrierTest, ANewCalendarHasFourPeriodsOfThirteenWeeks)
{
    TServicesFactices s(true);
    CreerCalendriersParDefaut();
    ASSERT_EQ(TableCalendrier().Nombre(), 1u);
    ASSERT_TRUE(TableCalendrier().AllerA(1));
    const TypeCalendrier& c = CalendrierCourant();
    EXPECT_EQ(NomCalendrierCourant(), "");
    EXPECT_EQ(c.Annee, D::Tout());
    const D periodes[] = {D::Intervalle(1, 13), D::Intervalle(14, 26), D::Intervalle(27, 39), D::Intervalle(40, 52)};
    // The periods follow each other without gap or overlap, 4 × 13 = 52 weeks.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(c.Periodes[p], periodes[p]) << p;
    EXPECT_TRUE(std::all_of(std::begin(c.DonneesPeriodes), std::end(c.DonneesPeriodes), [](uint8_t b) { return b == 0; }));
    // The defaults go through the ordinary creation, so their own code is pushed first and the
    // creation's code after it.
    EXPECT_EQ(s.CodesEmpiles, (std::vector<uint32_t>{CM_CREER_CALENDRIERS_PAR_DEFAUT, CM_CREER_CALENDRIER}));
}

TEST_F(CalendrierTest, ExclusiveModeCopiesAModelAndRefusesADuplicateName)
{
    TServicesFactices s(true);
    std::string erreur;
    ASSERT_TRUE(TableCalendrier().LireImage(std::vector<uint8_t>(131, 0xFF) + ChaineCourte("Semestres", 30) + Corps(5),
                                            erreur));
    // The second argument is the model's record number, not its identifier.
    ASSERT_TRUE(CreerCalendrier("Copie", 1));
    EXPECT_EQ(TableCalendrier().NumeroCourant(), 2u);
    EXPECT_EQ(NomCalendrierCourant(), "Copie");
    EXPECT_EQ(CalendrierCourant().Identifiant, 0);
    VerifierCorps(CalendrierCourant(), 5);
    ASSERT_TRUE(TableCalendrier().AllerA(1));
    EXPECT_EQ(NomCalendrierCourant(), "Semestres") << "the model is left as it was";

    // The refusals are a name taken in other letter case, the same with an existing model, and a
    // free name whose model, 7, is no record.
    const struct {
        const char* nom;
        uint32_t modele;
    } refus[] = {{"COPIE", 0}, {"semestres", 2}, {"Autre", 7}};
    for (const auto& r : refus) {
        SCOPED_TRACE(r.nom);
        ASSERT_TRUE(TableCalendrier().AllerA(1));
        EXPECT_FALSE(CreerCalendrier(r.nom, r.modele));
        EXPECT_EQ(TableCalendrier().Nombre(), 2u);
    }
    // Only the copy has left a mark; the refusals left none.
    EXPECT_EQ(s.Marques.size(), 1u);
    EXPECT_EQ(s.Session, 1);
    ASSERT_TRUE(CreerCalendrier(std::string(40, 'x')));
    EXPECT_EQ(NomCalendrierCourant(), std::string(30, 'x')) << "the name is cut to 30 characters";
}

TEST_F(CalendrierTest, ClientModeSendsTheModelsIdentifier)
{
    TServicesFactices s;
    std::string erreur;
    ASSERT_TRUE(TableCalendrier().LireImage(std::vector<uint8_t>(131, 0xFF) + ChaineCourte("", 30) + Corps(0) +
                                                ChaineCourte("Semestres", 30) + Corps(5),
                                            erreur));
    // The last part of the answer inserts the record as the server's order would, and that record
    // is the one expected to be current afterwards.
    s.Reponses.push_back({true, Entier32(393), [] { Recu(393, "Copie"); }});
    ASSERT_TRUE(CreerCalendrier("Copie", 2));
    // The call gives the model's record number, 2, and the request its identifier, 262. That is 2
    // × 131, the record's place in the image just read.
    VerifierRequete(s, CM_CREER_CALENDRIER, 262, ChaineCourte("Copie", 30));
    EXPECT_EQ(CalendrierCourant().Identifiant, 393);

    ASSERT_TRUE(TableCalendrier().AllerA(1));
    EXPECT_FALSE(CreerCalendrier("Autre", 9)) << "a model that is no record";
    EXPECT_EQ(s.Requetes.size(), 1u) << "nothing sent";
    EXPECT_EQ(TableCalendrier().NumeroCourant(), 1u);

    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(CreerCalendrier("Semestres"));
    EXPECT_EQ(s.Requetes.size(), 2u);
    EXPECT_EQ(TableCalendrier().NumeroCourant(), 1u) << "the calendar current before is current again";
    // What a creation pushes is popped again even when the server refuses.
    EXPECT_TRUE(s.Pile.empty());
}
