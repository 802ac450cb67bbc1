// Splitting a course and changing its lessons on the real road: the model
// of this process sends the requests through its data client to the
// loopback data server, which applies them to its base and pushes the
// changed and new records; a second client (qztest::SondeDonnees, its own
// process) then holds the same records as this one.
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
#include "model/placement/SupFractionnementCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"
#include "runtime/Octets.h"
#include "tests/support/SondeDonnees.h"
#include "HarnaisTable.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using D = TypeDomaineHebdomadaire;

struct GraineFractionnement {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("resource kind=teacher code=DUR name=DURAND\n"
                                          "subject code=PHY label=Physique name=Physique identifier=MAT-02 "
                                          "owner=ABC\n");
    }
};

using FractionnementLoopback = qzmodele::ModeleLoopbackSur<GraineFractionnement>;

// Records every request the model sends, then passes it on.
class Enregistreur : public IServicesModele {
public:
    Enregistreur() : suite_(ServicesModele()) { precedent_ = InstallerServicesModele(this); }
    ~Enregistreur() override { InstallerServicesModele(precedent_); }

    bool HorsModeExclusif() override { return suite_.HorsModeExclusif(); }
    bool EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                 std::vector<uint8_t>* reponse, uint32_t tailleReponse, bool fenetre) override
    {
        TRequeteCapturee r;
        r.Code = code;
        r.Parametre = parametre;
        r.Donnees.assign(donnees.begin(), donnees.end());
        r.TailleReponse = tailleReponse;
        r.TraitementCourant = suite_.TraitementCourant();
        Requetes.push_back(r);
        return suite_.EnvoyerRequeteAuServeur(code, parametre, donnees, reponse, tailleReponse, fenetre);
    }
    void EmpilerTraitement(uint32_t code) override { suite_.EmpilerTraitement(code); }
    void DepilerTraitement() override { suite_.DepilerTraitement(); }
    uint32_t TraitementCourant() override { return suite_.TraitementCourant(); }
    void MarquerArticleModifie(uint8_t genre, int32_t numeroTable) override
    {
        suite_.MarquerArticleModifie(genre, numeroTable);
    }
    void SignalerModificationSession() override { suite_.SignalerModificationSession(); }

    std::vector<TRequeteCapturee> Requetes;

private:
    IServicesModele& suite_;
    IServicesModele* precedent_ = nullptr;
};

std::vector<uint8_t> Semaines(const D& d)
{
    return std::vector<uint8_t>(d.octets, d.octets + 7);
}

// The creation block of a fixed course of `duree` places over `semaines`.
std::vector<uint8_t> BlocCreation(int32_t matiere, int32_t duree, const D& semaines)
{
    return Entier32(matiere) + Entier32(duree) + Entier32(TMethodesDomaine::NombreSemaines(semaines)) +
           Semaines(semaines) + Semaines(semaines) + Octets({0, 0});
}

int32_t CreerCours(const std::vector<uint8_t>& bloc)
{
    TGardeTraitementModele garde(0x80190100u);
    std::vector<uint8_t> reponse;
    if (!ServicesModele().EnvoyerRequeteAuServeur(0x80190100u, 0, bloc, &reponse, 4, false) || reponse.size() != 4)
        return 0;
    return LireI32(reponse.data());
}

// Every record of a table of this model as network records, sorted.
std::vector<std::string> Reseaux(TTableModele& t)
{
    std::vector<std::string> v;
    t.Empiler();
    for (bool ok = XiPremier(t.Handle(), 0); ok; ok = XiSuivant(t.Handle(), 0))
        v.push_back(qzmodele::reseauCourant(t));
    t.Depiler();
    std::sort(v.begin(), v.end());
    return v;
}

// The other client's table holds the same network records as this one.
bool MemeTable(qztest::SondeDonnees& autre, TTableModele& t)
{
    const std::vector<std::string> ici = Reseaux(t);
    return autre.attendreTable(t.Nom(), [&](const std::vector<qztest::EnregistrementSonde>& liste) {
        std::vector<std::string> la;
        for (const auto& e : liste)
            la.push_back(e.reseau);
        std::sort(la.begin(), la.end());
        return la == ici;
    });
}

TypeCours LeCours(int32_t identifiant)
{
    TypeCours c{};
    const uint32_t n = qzmodele::Numero(TableCours(), identifiant);
    EXPECT_NE(n, 0u) << identifiant;
    XiLire(TableCours().Handle(), n, &c);
    return c;
}

} // namespace

TEST_F(FractionnementLoopback, ACourseSplitOverWeeksAndGivenMobileLessonsReachesASecondClient)
{
    const qzmodele::ConnecteSurProfil1 profil;
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    Enregistreur requetes;

    // A course of physics over weeks 1..10, with DURAND over them.
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-02"));
    const int32_t cours = CreerCours(BlocCreation(TableMatiere().IdentifiantCourant(), 2, D::Intervalle(1, 10)));
    ASSERT_GT(cours, 0);
    ASSERT_TRUE(SelectionnerRessource(560));
    const uint32_t durand = TableRessource().NumeroCourant();
    ASSERT_TRUE(AjouterRessourceAuCours(qzmodele::Numero(TableCours(), cours), durand, D::Intervalle(1, 10)));

    // Weeks 3..6 (and 40, which the course does not have) split off.
    ASSERT_TRUE(SelectionnerCours(cours));
    requetes.Requetes.clear();
    TypeResultatFractionnement paire;
    ASSERT_TRUE(FractionnerCours(D::Intervalle(3, 6) + D::Intervalle(40, 40), 4, D{}, paire));
    ASSERT_EQ(requetes.Requetes.size(), 1u);
    EXPECT_EQ(requetes.Requetes[0].Code, 0x80190402u);
    EXPECT_EQ(requetes.Requetes[0].TraitementCourant, 0x80190402u);
    EXPECT_EQ(requetes.Requetes[0].Parametre, cours);
    EXPECT_EQ(requetes.Requetes[0].Donnees,
              Semaines(D::Intervalle(3, 6)) + Octets({0}) + Entier32(4) + Semaines(D{}) + Octets({0}));

    // The course is now a parent of two children: the one answered first
    // holds weeks 3..6, the other the remaining ones; both have DURAND.
    EXPECT_EQ(LeCours(cours).GenreCours, 0);
    const TypeCours separe = LeCours(paire.Cours), reste = LeCours(paire.Second);
    EXPECT_EQ(separe.GenreCours, 1);
    EXPECT_EQ(separe.Domaine, D::Intervalle(3, 6));
    EXPECT_EQ(separe.NombreSemaines, 4);
    EXPECT_EQ(reste.GenreCours, 1);
    EXPECT_EQ(reste.Domaine, D::Intervalle(1, 2) + D::Intervalle(7, 10));
    EXPECT_EQ(reste.NombreSemaines, 6);
    ASSERT_TRUE(SelectionnerCours(cours));
    EXPECT_EQ(NombreCoursFils(), 2u);
    EXPECT_EQ(TableRelationCours().Nombre(), 3u);
    for (TTableModele* t : {&TableCours(), &TableRelationParente(), &TableRelationCours()})
        EXPECT_TRUE(MemeTable(autre, *t)) << t->Nom() << "\n" << autre.journal();

    // Splitting the child gives a third child; the child keeps weeks 5..6.
    ASSERT_TRUE(SelectionnerCours(paire.Cours));
    TypeResultatFractionnement deuxieme;
    ASSERT_TRUE(FractionnerCours(D::Intervalle(5, 6), 2, D{}, deuxieme));
    EXPECT_EQ(deuxieme.Cours, paire.Cours);
    EXPECT_EQ(LeCours(paire.Cours).Domaine, D::Intervalle(5, 6));
    EXPECT_EQ(LeCours(deuxieme.Second).Domaine, D::Intervalle(3, 4));
    ASSERT_TRUE(SelectionnerCours(cours));
    EXPECT_EQ(NombreCoursFils(), 3u);
    EXPECT_EQ(Reseaux(TableCours()).size(), 4u);

    // The parent takes a variable place, then mobile lessons.
    requetes.Requetes.clear();
    ASSERT_TRUE(ModifierPlaceVariableCours(true));
    ASSERT_TRUE(SelectionnerCours(cours));
    ASSERT_TRUE(ModifierMobiliteCours(1));
    ASSERT_EQ(requetes.Requetes.size(), 2u);
    EXPECT_EQ(requetes.Requetes[0].Code, 0x80190207u);
    EXPECT_EQ(requetes.Requetes[0].Donnees, Octets({1}));
    EXPECT_EQ(requetes.Requetes[1].Code, 0x80190214u);
    EXPECT_EQ(requetes.Requetes[1].Donnees, Octets({1}));
    for (int32_t id : {cours, paire.Cours, paire.Second, deuxieme.Second}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LeCours(id).Mobile, 1);
        EXPECT_EQ(LeCours(id).PlaceVariable, 1);
    }
    for (TTableModele* t : {&TableCours(), &TableRelationParente(), &TableRelationCours()})
        EXPECT_TRUE(MemeTable(autre, *t)) << t->Nom() << "\n" << autre.journal();

    // The server refuses to split a parent: nothing changes anywhere.
    const std::vector<std::string> avant = Reseaux(TableCours());
    const std::size_t recus = server->requestLog().size();
    ASSERT_TRUE(SelectionnerCours(cours));
    EXPECT_FALSE(FractionnerCours(D::Intervalle(1, 2), 2, D{}, paire));
    EXPECT_EQ(server->requestLog().size(), recus + 1);
    EXPECT_EQ(Reseaux(TableCours()), avant);
    EXPECT_TRUE(MemeTable(autre, TableCours())) << autre.journal();

    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
