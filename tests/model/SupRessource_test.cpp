#include "model/tables/SupRessource.h"

#include "BaseModeleEssai.h"
#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCivilite.h"
#include "model/tables/SupCursus.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupLieu.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupStatut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A 560-byte network record written field by field at the offsets of the
// resource layout.
class Reseau {
public:
    Reseau() : o_(TailleReseauRessource, 0) {}
    explicit Reseau(std::vector<uint8_t> o) : o_(std::move(o)) {}
    Reseau& Texte(int32_t decalage, const std::string& t, int capacite)
    {
        const auto c = ChaineCourte(t, capacite);
        std::memcpy(o_.data() + decalage, c.data(), c.size());
        return *this;
    }
    Reseau& I32(int32_t decalage, int32_t v)
    {
        PoserI32(o_.data() + decalage, v);
        return *this;
    }
    Reseau& Octet(int32_t decalage, uint8_t v)
    {
        o_[static_cast<std::size_t>(decalage)] = v;
        return *this;
    }
    Reseau& Reel(int32_t decalage, double v)
    {
        PoserR64(o_.data() + decalage, v);
        return *this;
    }
    // The common head: identifier, name, code, counts, owner, creation number, kind.
    Reseau& Tete(uint8_t genre, const std::string& externe, const std::string& nom, const std::string& code,
                 uint32_t creation)
    {
        Texte(0, externe, 80).Texte(81, nom, 30).Texte(112, code, 16);
        Octet(152, 1);
        std::memcpy(o_.data() + 164, Semaines, 7);
        Texte(171, "SPR", 3).I32(176, static_cast<int32_t>(creation)).Octet(180, genre);
        return *this;
    }
    operator std::vector<uint8_t>() const { return o_; }
    static constexpr uint8_t Semaines[7] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F};

private:
    std::vector<uint8_t> o_;
};

constexpr int32_t IdCivilite = 6, IdStatutPEG = 72, IdStatutPLP = 144, IdLieu = 36, IdCalendrier = 272,
                  IdCursus = 60, NumeroSite = 3;

std::vector<uint8_t> Professeur()
{
    return Reseau()
        .Tete(GenreProfesseur, "P0042", "DURAND", "DUR", 12)
        .I32(156, 8)
        .I32(160, 30)
        .I32(184, 143500)
        .I32(188, 84000)
        .I32(192, 2800)
        .I32(196, 5000)
        .I32(200, 41050)
        .I32(204, 18450)
        .I32(208, 12)
        .I32(212, 11958)
        .Octet(216, 1)
        .I32(220, IdCivilite)
        .I32(224, IdStatutPLP)
        .Texte(228, "secret", 30)
        .Texte(259, "Claire", 30)
        .Texte(290, "claire.durand@lycee-berthollet.fr", 50)
        .Texte(341, "MARTIN", 30)
        .Texte(372, "12 rue Sommeiller", 60)
        .Texte(433, "B\xE2timent A", 60)
        .Texte(494, "74000", 5)
        .I32(500, IdLieu)
        .Texte(504, "0450000000", 20)
        .Texte(525, "0600000000", 20)
        .Reel(552, 28000.0);
}

std::vector<uint8_t> Salle(const std::string& prenom = "")
{
    return Reseau()
        .Tete(GenreSalle, "S101", "Salle 101", "S101", 20)
        .I32(140, 30)
        .Texte(259, prenom, 30)
        .I32(184, 1)
        .Octet(188, 1)
        .I32(192, NumeroSite);
}

Reseau Diplome(int32_t calendrier = IdCalendrier, int32_t cursus = IdCursus)
{
    Reseau r;
    r.Tete(GenreDiplome, "", "Terminale S1", "TS1", 30).I32(140, 32).I32(184, calendrier).I32(188, cursus);
    r.Octet(192, 1);
    return r;
}

const TypeRessource& Ressource(const void* p)
{
    return *static_cast<const TypeRessource*>(p);
}

class RessourceTest : public BaseModeleEssai {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        // The records the references name: a civility, two statuses (PEG
        // of proportion 0.4887, PLP of 0.65), a town, a calendar, a cursus
        // site number 3 and the default site (record 2).
        Inserer(SlotCivilite, IdCivilite, [](uint8_t* r) { reinterpret_cast<TypeCivilite*>(r)->Titre.Affecter("M."); });
        Inserer(SlotStatut, IdStatutPEG, [](uint8_t* r) {
            auto* s = reinterpret_cast<TypeStatut*>(r);
            s->Nom.Affecter("PEG");
            s->Quotite = 143500;
            s->T1 = 84000;
            s->T2Forfait = 18450;
            s->MaxT1Semaine = 2000;
            s->MaxT1Cycle = 4000;
            s->Defaut = 1;
        });
        Inserer(SlotStatut, IdStatutPLP, [](uint8_t* r) {
            auto* s = reinterpret_cast<TypeStatut*>(r);
            s->Nom.Affecter("PLP");
            s->Quotite = 100000;
            s->T1 = 60000;
            s->T2Forfait = 1000;
        });
        Inserer(SlotLieu, IdLieu, [](uint8_t* r) { reinterpret_cast<TypeLieu*>(r)->Nom.Affecter("Annecy"); });
        Inserer(2, IdCalendrier, [](uint8_t*) {});
        Inserer(13, IdCursus, [](uint8_t*) {});
        Inserer(SlotSite, 40, [](uint8_t* r) {
            reinterpret_cast<TypeSite*>(r)->Numero = NumeroSite;
            reinterpret_cast<TypeSite*>(r)->Nom.Affecter("Nord");
        });
        Inserer(SlotSite, 80, [](uint8_t* r) {
            reinterpret_cast<TypeSite*>(r)->Numero = 7;
            reinterpret_cast<TypeSite*>(r)->Nom.Affecter(NomSiteParDefaut());
        });
    }
    void TearDown() override
    {
        BaseModeleEssai::TearDown();
    }
    // Loads one network record into the empty resource table; false on a
    // refused record.
    static bool Lire(const std::vector<uint8_t>& reseau)
    {
        std::vector<uint8_t> image(TailleReseauRessource, 0xFF);
        image.insert(image.end(), reseau.begin(), reseau.end());
        CreerTableRessource();
        std::string erreur;
        return TableRessource().LireImage(image, erreur) && TableRessource().AllerA(1);
    }
    // The network record written back for the current table (one record).
    static std::vector<uint8_t> Ecrit()
    {
        const auto image = TableRessource().EcrireImage();
        return {image.begin() + TailleReseauRessource, image.end()};
    }
    // A resource inserted locally as the server's order would bring it.
    static void Recue(int32_t id, uint8_t genre, const std::string& code, const std::string& nom,
                      const std::string& prenom, uint32_t creation)
    {
        InitialiserRessource(genre, 0);
        TypeRessource& r = RessourceCourant();
        r.Identifiant = id;
        r.Code.Affecter(code);
        r.Nom.Affecter(nom);
        r.Prenom.Affecter(prenom);
        r.NumeroCreation = creation;
        ASSERT_TRUE(XiInserer(TableRessource().Handle()));
    }

    TServicesFactices services;
};

} // namespace

TEST_F(RessourceTest, GoldenTeacherRoomAndDiplomaRecordsLoadAndComeBackByteExact)
{
    VerifierDispositions(
        TableRessource(),
        {{Version(6, 0, 7), TailleReseauRessource, Professeur(),
          [](const void* p) {
              const TypeRessource& r = Ressource(p);
              EXPECT_EQ(r.IdentifiantExterne.Texte(), "P0042");
              EXPECT_EQ(r.Nom.Texte(), "DURAND");
              EXPECT_EQ(r.Code.Texte(), "DUR");
              EXPECT_EQ(r.Genre, GenreProfesseur);
              EXPECT_EQ(r.MaxHeuresJour, 8);
              EXPECT_EQ(r.MaxHeuresHebdo, 30);
              EXPECT_EQ(r.Echange, 1);
              EXPECT_EQ(r.Proprietaire.Texte(), "SPR");
              EXPECT_EQ(r.NumeroCreation, 12u);
              EXPECT_EQ(r.ValeurC, 143500) << "service quota";
              EXPECT_EQ(r.ReferenceA, 1) << "civility record number";
              EXPECT_EQ(r.ReferenceB, 2) << "status record number (PLP)";
              EXPECT_EQ(r.Ville, 1u);
              EXPECT_EQ(r.T1, 84000);
              EXPECT_EQ(r.T1MaxHebdo, 2800);
              EXPECT_EQ(r.T1MaxCycle, 5000);
              EXPECT_EQ(r.T2, 41050);
              EXPECT_EQ(r.T3, 18450);
              EXPECT_EQ(r.NombreMois, 12);
              EXPECT_EQ(r.QuotiteMensuelle, 11958);
              EXPECT_EQ(r.ModeCalculHS, 1);
              EXPECT_EQ(r.MotDePasse.Texte(), "secret");
              EXPECT_EQ(r.Prenom.Texte(), "Claire");
              EXPECT_EQ(r.EMail.Texte(), "claire.durand@lycee-berthollet.fr");
              EXPECT_EQ(r.NomJF.Texte(), "MARTIN");
              EXPECT_EQ(r.Adresse1.Texte(), "12 rue Sommeiller");
              EXPECT_EQ(r.Adresse2.Texte(), "B\xE2timent A");
              EXPECT_EQ(r.CodePostal.Texte(), "74000");
              EXPECT_EQ(r.TelFixe.Texte(), "0450000000");
              EXPECT_EQ(r.TelPortable.Texte(), "0600000000");
              EXPECT_EQ(r.DateNaissance, 28000.0);
              EXPECT_EQ(std::memcmp(&r.DomaineModifie, Reseau::Semaines, 7), 0);
          }},
         {Version(6, 0, 7), TailleReseauRessource, Salle(),
          [](const void* p) {
              const TypeRessource& r = Ressource(p);
              EXPECT_EQ(r.Genre, GenreSalle);
              EXPECT_EQ(r.Nom.Texte(), "Salle 101");
              EXPECT_EQ(r.EffectifSaisi, 30) << "capacity";
              EXPECT_EQ(r.ReferenceA, 1) << "number of rooms";
              EXPECT_EQ(r.ReferenceB, 1) << "protection";
              EXPECT_EQ(r.ValeurC, 1) << "the record of site number 3";
          }},
         {Version(6, 0, 7), TailleReseauRessource, Diplome(),
          [](const void* p) {
              const TypeRessource& r = Ressource(p);
              EXPECT_EQ(r.Genre, GenreDiplome);
              EXPECT_EQ(r.Nom.Texte(), "Terminale S1");
              EXPECT_EQ(r.EffectifSaisi, 32);
              EXPECT_EQ(r.ReferenceA, 1) << "calendar record number";
              EXPECT_EQ(r.ReferenceB, 1) << "cursus record number";
              EXPECT_EQ(r.ValeurC, 1) << "links by students";
          }}});
    EXPECT_EQ(DerniersIdentifiants[IndexDernierNumeroRessource], 30u) << "the highest creation number read";
    EXPECT_EQ(services.Session, 0) << "nothing repaired";
}

TEST_F(RessourceTest, ARoomAndADiplomaAreSentWithAnEmptyFirstName)
{
    for (const auto& reseau : {Salle("Xavier"), std::vector<uint8_t>(Diplome().Texte(259, "Xavier", 30))}) {
        ASSERT_TRUE(Lire(reseau));
        EXPECT_EQ(RessourceCourant().Prenom.Texte(), "Xavier") << "kept in memory";
        const auto ecrit = Ecrit();
        EXPECT_EQ(ecrit[259], 0) << "sent empty";
        auto attendu = reseau;
        std::fill(attendu.begin() + 259, attendu.begin() + 290, 0);
        EXPECT_EQ(ecrit, attendu);
    }
}

TEST_F(RessourceTest, UnresolvedReferencesTakeTheirFallbackAndAreSignalledOnlyWhileLoading)
{
    struct Cas {
        const char* quoi;
        std::vector<uint8_t> reseau;
        std::function<void(const TypeRessource&)> verifier;
        bool repare;
    };
    const std::vector<Cas> cas = {
        {"unknown calendar: the default calendar", Diplome(999),
         [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceA, 1); }, true},
        {"unknown cursus: none", Diplome(IdCalendrier, 999), [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceB, 0); },
         true},
        {"cursus 0: none, nothing to repair", Diplome(IdCalendrier, 0),
         [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceB, 0); }, false},
        {"unknown status: the one nearest 0.4887 (PEG)", Reseau(Professeur()).I32(224, 999),
         [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceB, 1); }, true},
        {"unknown civility: none", Reseau(Professeur()).I32(220, 999),
         [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceA, 0); }, true},
        {"unknown town: none", Reseau(Professeur()).I32(500, 999),
         [](const TypeRessource& r) { EXPECT_EQ(r.Ville, 0u); }, true},
        {"a civility on a teacher without name: none", Reseau(Professeur()).Texte(81, "", 30),
         [](const TypeRessource& r) { EXPECT_EQ(r.ReferenceA, 0); }, false},
        {"unknown site: the default site of rooms", Reseau(Salle()).I32(192, 9),
         [](const TypeRessource& r) { EXPECT_EQ(r.ValeurC, 2); }, false},
        {"a TD keeps its not-teaching flag", Reseau(Diplome()).Octet(180, GenreTD).Octet(153, 1),
         [](const TypeRessource& r) { EXPECT_EQ(r.HorsEnseignement, 1); }, false},
        {"a diploma loses it", Reseau(Diplome()).Octet(153, 1),
         [](const TypeRessource& r) { EXPECT_EQ(r.HorsEnseignement, 0); }, false},
        {"an option loses it", Reseau(Diplome()).Octet(180, GenreOption).Octet(153, 1),
         [](const TypeRessource& r) { EXPECT_EQ(r.HorsEnseignement, 0); }, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        for (bool chargement : {false, true}) {
            if (chargement)
                base->AjouterEtat(EtatChargement);
            services.Session = 0;
            ASSERT_TRUE(Lire(c.reseau));
            c.verifier(RessourceCourant());
            EXPECT_EQ(services.Session, chargement && c.repare ? 1 : 0) << "loading " << chargement;
            base->RetirerEtat(EtatChargement);
        }
    }
}

TEST_F(RessourceTest, CreationsAndPlaceholdersFollowTheTablePattern)
{
    // 92 bytes: kind, name, first name, code, partition id, entered count, flag.
    // A grouping: the one kind whose exclusive creation brings no dependent
    // record of another table (a teacher's quota record is shown in
    // tests/model/RessourceOperations_test.cpp). Its marker relation is shown
    // there too: the relation table is left out here.
    LibererTableRelationRessource();
    const auto requete = Octets({GenreRegroupement}) + ChaineCourte("LANGUES", 30) + ChaineCourte("Vivantes", 30) +
                         ChaineCourte("LV", 16) + Entier32(0) + Entier32(0) + Octets({1, 0, 0, 0});
    VerifierUnite(TableRessource(),
                  {[] { return CreerRessource(GenreRegroupement, "LV", "LANGUES", "Vivantes", 0, 1, 0); },
                   CM_CREER_RESSOURCE, requete, 1120,
                   [](int32_t id) { Recue(id, GenreRegroupement, "LV", "LANGUES", "Vivantes", 1); }, true,
                   CreerRessourcesParDefaut, CM_CREER_RESSOURCES_PAR_DEFAUT});
}

TEST_F(RessourceTest, ExclusiveModeCreatesTheSixPlaceholdersInKindOrderAndFindsThemByIndex)
{
    TServicesFactices s(true);
    CreerRessourcesParDefaut();
    ASSERT_EQ(TableRessource().Nombre(), 6u);
    for (uint8_t g = GenreProfesseur; g <= GenreSalle; ++g) {
        ASSERT_TRUE(TableRessource().AllerA(g + 1u));
        EXPECT_EQ(RessourceCourant().Genre, g);
        EXPECT_EQ(RessourceCourant().NumeroCreation, g + 1u);
        EXPECT_TRUE(EstRessourceVide());
    }
    // Named resources of every kind, then the placeholders are still found.
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "ABE", "ABEL", "Anne", 0, 1, 0));
    EXPECT_EQ(RessourceCourant().MotDePasse.Texte(), "") << "a new teacher gets no password, never his name";
    EXPECT_FALSE(EstRessourceVide());
    ASSERT_TRUE(CreerRessource(GenreSalle, "A01", "Amphi A", "", 0, 1, 120));
    EXPECT_EQ(RessourceCourant().EffectifSaisi, 120);
    ASSERT_TRUE(CreerRessource(GenreDiplome, "", "1ere ES", "", 0, 1, 28));
    EXPECT_EQ(RessourceCourant().ReferenceA, 1) << "the default calendar";
    EXPECT_EQ(RessourceCourant().ValeurC, 1) << "links by students";
    EXPECT_EQ(DerniersIdentifiants[IndexDernierNumeroRessource], 9u);
    TableRessource().AllerA(8);
    for (uint8_t g = GenreProfesseur; g <= GenreSalle; ++g) {
        EXPECT_EQ(RessourceVideDuGenre(g), g + 1u);
        EXPECT_EQ(GenreRessource(g + 1u), g);
    }
    EXPECT_EQ(TableRessource().NumeroCourant(), 8u) << "the position is kept";
    EXPECT_FALSE(RessourceExiste(10));
    EXPECT_TRUE(RessourceExiste(9));

    // A second identical teacher is refused by index 1; another first name passes.
    EXPECT_FALSE(CreerRessource(GenreProfesseur, "ABE", "abel", "ANNE", 0, 1, 0));
    EXPECT_TRUE(CreerRessource(GenreProfesseur, "ABE", "ABEL", "Bernard", 0, 1, 0));
}

TEST_F(RessourceTest, CreationRefusalsSendNothing)
{
    struct Cas {
        const char* quoi;
        std::function<bool()> creer;
    };
    const std::vector<Cas> cas = {
        {"a TD without partition with a name", [] { return CreerRessource(GenreTD, "", "TD1", "", 0, 1, 0); }},
        {"an option without partition with a code", [] { return CreerRessource(GenreOption, "O", "", "", 0, 1, 0); }},
        {"an unknown kind", [] { return CreerRessource(6, "X", "X", "", 0, 1, 0); }},
        {"a teacher without the right", [] {
             BaseUtilisateurs().CodeUtilisateurConnecte.clear();
             return CreerRessource(GenreProfesseur, "X", "X", "", 0, 1, 0);
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        TServicesFactices s;
        EXPECT_FALSE(c.creer());
        EXPECT_TRUE(s.Requetes.empty());
        EXPECT_TRUE(s.CodesEmpiles.empty());
    }
    TServicesFactices s;
    static_cast<void>(CreerRessource(GenreRegroupement, "G", "Groupe", "", 0, 1, 0));
    EXPECT_EQ(s.Requetes.size(), 1u) << "a grouping needs no right";
}

TEST_F(RessourceTest, ANewTeacherTakesTheDefaultStatusAndTheConnectedUserAsOwner)
{
    InitialiserRessource(GenreProfesseur, 0);
    const TypeRessource& r = RessourceCourant();
    EXPECT_EQ(r.Proprietaire.Texte(), "SPR");
    EXPECT_EQ(r.Echange, 1);
    EXPECT_EQ(r.DomaineModifie, TypeDomaineHebdomadaire::Tout());
    EXPECT_EQ(r.ReferenceB, 1) << "PEG, the default status";
    EXPECT_EQ(r.ValeurC, ApportProfesseurParDefaut) << "without the CFA option";
    EXPECT_EQ(r.NombreMois, NbMoisProfesseurParDefaut);
    EXPECT_EQ(r.T1, 84000);
    EXPECT_EQ(r.T2, 41050) << "T1 in the status's proportion";
    EXPECT_EQ(r.T3, r.ValeurC - r.T1 - r.T2);
    EXPECT_EQ(r.T1MaxHebdo, 2000);
    EXPECT_EQ(r.T1MaxCycle, 4000);

    BaseUtilisateurs().CodeUtilisateurConnecte.clear();
    InitialiserRessource(GenreSalle, 25);
    EXPECT_EQ(RessourceCourant().Proprietaire.Texte(), "") << "no user known";
    EXPECT_EQ(RessourceCourant().ReferenceA, 1);
    EXPECT_EQ(RessourceCourant().EffectifSaisi, 25);
    EXPECT_EQ(RessourceCourant().ValeurC, 2) << "the default site";
}

TEST_F(RessourceTest, TheDiplomasOfTheCurrentCurriculumAreWalked)
{
    // Three resources read: two diplomas of the cursus of identifier 60 (record 1), one without.
    std::vector<uint8_t> image(TailleReseauRessource, 0xFF);
    const std::vector<uint8_t> sansCursus = Diplome(IdCalendrier, 0).Texte(81, "1ere ES", 30).I32(176, 32);
    const std::vector<uint8_t> seconde = Diplome().Texte(81, "2nde A", 30).I32(176, 31);
    for (const auto& r : {std::vector<uint8_t>(Diplome()), sansCursus, seconde})
        image.insert(image.end(), r.begin(), r.end());
    std::string erreur;
    ASSERT_TRUE(TableRessource().LireImage(image, erreur)) << erreur;
    std::vector<std::string> vus;
    const auto noter = [&] {
        vus.emplace_back(RessourceCourant().Nom.Texte());
        return false;
    };
    TableCursus().AllerA(0);
    EXPECT_FALSE(ParcourirDiplomesDuCursus(noter)) << "no current curriculum";
    EXPECT_TRUE(vus.empty());
    ASSERT_TRUE(TableCursus().AllerA(1));
    EXPECT_FALSE(ParcourirDiplomesDuCursus(noter));
    EXPECT_EQ(vus, (std::vector<std::string>{"2nde A", "Terminale S1"})) << "in name order";
    EXPECT_TRUE(ParcourirDiplomesDuCursus([] { return true; })) << "stopped";
}
