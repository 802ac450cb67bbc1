#include "ui/controles/SupAffichage.h"

#include "runtime/SysUtils.h"
#include "ui/base/ImagesProgramme.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A work group G with tabs T (displays T1, T2) and U (displays U1, U2);
// T and T1 current, U's current display U1. Every event is written to the
// journal as "ask G", "off T 1", "on U 1 1" (user flag, then target flag).
struct Arbre {
    std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("G");
    TOnglet* t = new TOnglet(groupe->Onglets(), "T");
    TOnglet* u = new TOnglet(groupe->Onglets(), "U");
    TAffichage* t1 = new TAffichage(t->Affichages(), "T1");
    TAffichage* t2 = new TAffichage(t->Affichages(), "T2");
    TAffichage* u1 = new TAffichage(u->Affichages(), "U1");
    TAffichage* u2 = new TAffichage(u->Affichages(), "U2");
    std::vector<std::string> journal;
    std::string refuse;

    Arbre()
    {
        groupe->Onglets()->FixerCourant(t);
        t->Affichages()->FixerCourant(t1);
        u->Affichages()->FixerCourant(u1);
        for (TObjetAffichage* o : {static_cast<TObjetAffichage*>(groupe.get()), static_cast<TObjetAffichage*>(t),
                                   static_cast<TObjetAffichage*>(u), static_cast<TObjetAffichage*>(t1),
                                   static_cast<TObjetAffichage*>(t2), static_cast<TObjetAffichage*>(u1),
                                   static_cast<TObjetAffichage*>(u2)}) {
            o->SurPeutChanger = [this](TObjetAffichage* s, bool, bool& autorise) {
                journal.push_back("ask " + s->Nom);
                if (s->Nom == refuse)
                    autorise = false;
            };
            o->SurDesactivation = [this](TObjetAffichage* s, bool u) {
                journal.push_back("off " + s->Nom + (u ? " 1" : " 0"));
            };
            o->SurActivation = [this](TObjetAffichage* s, bool u, bool cible) {
                journal.push_back("on " + s->Nom + (u ? " 1" : " 0") + (cible ? " 1" : " 0"));
            };
        }
    }
    TObjetAffichage* Objet(const std::string& nom)
    {
        if (nom == "G")
            return groupe.get();
        if (auto* o = groupe->Onglets()->ObjetParNom(nom))
            return o;
        for (TOnglet* onglet : {t, u})
            if (auto* o = onglet->Affichages()->ObjetParNom(nom))
                return o;
        return nullptr;
    }
};

} // namespace

TEST(ModeleAffichage, ActivationAsksTopDownThenDeactivatesAndActivatesInOrder)
{
    struct Cas {
        const char* cible;
        bool avecParents;
        std::vector<std::string> attendu;
        const char* ongletCourant;
        const char* affichageCourantDeU;
    };
    const Cas cas[] = {
        // A tab of the group: the tab, then its current display.
        {"U", false, {"ask U", "ask U1", "off T 1", "off T1 1", "on U 1 1", "off U1 0", "on U1 1 0"}, "U", "U1"},
        // A display of a tab that is not current, with its parents.
        {"U2", true,
         {"ask G", "ask U", "ask U2", "off T 0", "off T1 0", "on U 1 0", "off U1 1", "on U2 1 1"}, "U", "U2"},
        // The current tab again: deactivated and activated again with its subtree.
        {"T", false, {"ask T", "ask T1", "off T 1", "off T1 1", "on T 1 1", "off T1 0", "on T1 1 0"}, "T", "U1"},
        // A display of a tab that is not current, without its parents: the tab stays.
        {"U2", false, {"ask U2", "off U1 1", "on U2 1 1"}, "T", "U2"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cible + std::string(c.avecParents ? " with parents" : ""));
        Arbre a;
        EXPECT_TRUE(a.Objet(c.cible)->Activer(c.avecParents, true));
        EXPECT_EQ(a.journal, c.attendu);
        EXPECT_EQ(a.groupe->Onglets()->Courant()->Nom, c.ongletCourant);
        EXPECT_EQ(a.u->Affichages()->Courant()->Nom, c.affichageCourantDeU);
    }
}

TEST(ModeleAffichage, ARefusalAtAnyLevelChangesNothingAndDeactivatesNothing)
{
    struct Cas {
        const char* refuse;
        std::vector<std::string> questions;
    };
    const Cas cas[] = {
        {"G", {"ask G"}},
        {"U", {"ask G", "ask U"}},
        {"U2", {"ask G", "ask U", "ask U2"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.refuse);
        Arbre a;
        a.refuse = c.refuse;
        EXPECT_FALSE(a.u2->Activer(true, true));
        EXPECT_EQ(a.journal, c.questions);
        EXPECT_EQ(a.groupe->Onglets()->Courant(), a.t);
        EXPECT_EQ(a.t->Affichages()->Courant(), a.t1);
        EXPECT_EQ(a.u->Affichages()->Courant(), a.u1);
    }
}

// A question may run a loop of its own, in which a change of state hides
// or disables what is being activated: the answer no longer holds.
TEST(ModeleAffichage, AnObjectHiddenOrDisabledWhileAskedIsNotActivated)
{
    struct Cas {
        const char* change;
        bool cache;
    };
    const Cas cas[] = {{"U", true}, {"U", false}, {"U2", true}, {"U2", false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.change + std::string(c.cache ? " hidden" : " disabled"));
        Arbre a;
        TObjetAffichage* change = a.Objet(c.change);
        a.u2->SurPeutChanger = [&](TObjetAffichage*, bool, bool&) {
            (c.cache ? change->Visible : change->Actif) = false;
        };
        EXPECT_FALSE(a.u2->Activer(true, true));
        EXPECT_EQ(a.groupe->Onglets()->Courant(), a.t);
        EXPECT_EQ(a.u->Affichages()->Courant(), a.u1);
        // Nothing deactivated or activated: only the questions.
        for (const std::string& ligne : a.journal)
            EXPECT_TRUE(ligne.starts_with("ask ")) << ligne;
    }
}

TEST(ModeleAffichage, CollectionsFindByNameWithoutCaseAndRefuseATwin)
{
    TGroupeDeTravail groupe("G");
    auto* liste = new TOnglet(groupe.Onglets(), "LISTE");
    EXPECT_EQ(groupe.Onglets()->ObjetParNom("liste"), liste);
    EXPECT_EQ(groupe.Onglets()->OngletParNom("Liste"), liste);
    EXPECT_EQ(groupe.Onglets()->ObjetParNom("autre"), nullptr);

    // The twin stays with its creator.
    auto jumeau = std::make_unique<TOnglet>(nullptr, "Liste");
    EXPECT_EQ(groupe.Onglets()->Ajouter(jumeau.get()), -1);
    EXPECT_EQ(jumeau->Collection(), nullptr);
    EXPECT_EQ(groupe.Onglets()->Nombre(), 1);

    EXPECT_EQ(groupe.Onglets()->Objet(-1), nullptr);
    EXPECT_EQ(groupe.Onglets()->Objet(1), nullptr);
    EXPECT_EQ(liste->Parent(), &groupe);
    EXPECT_EQ(groupe.Parent(), nullptr);
    EXPECT_EQ(liste->Groupe(), &groupe);
    EXPECT_FALSE(liste->EstCourant());
    EXPECT_EQ(jumeau->Indice(), -1);
    EXPECT_EQ(jumeau->IndiceVisible(), -1);
    EXPECT_FALSE(jumeau->EstCourant());
}

TEST(ModeleAffichage, HiddenObjectsShiftVisibleIndexesAndAvailability)
{
    Arbre a;
    auto* v = new TOnglet(a.groupe->Onglets(), "V");
    EXPECT_EQ(v->IndiceVisible(), 2);
    EXPECT_EQ(a.groupe->Onglets()->NombreVisibles(), 3);
    a.t->Visible = false;
    EXPECT_EQ(v->Indice(), 2);
    EXPECT_EQ(v->IndiceVisible(), 1);
    EXPECT_EQ(a.u->IndiceVisible(), 0);
    EXPECT_EQ(a.groupe->Onglets()->NombreVisibles(), 2);

    // Availability looks at the parents too.
    EXPECT_TRUE(a.u1->EstDisponible());
    a.u->Actif = false;
    EXPECT_FALSE(a.u1->EstDisponible());
    EXPECT_FALSE(a.t1->EstDisponible());
}

TEST(ModeleAffichage, AnotherAvailableObjectToFallBackOn)
{
    {
        // The only available tab of a group without parent: none.
        Arbre a;
        a.u->Actif = false;
        EXPECT_EQ(a.t->AutreObjetDisponible(), nullptr);
        a.u->Actif = true;
        EXPECT_EQ(a.t->AutreObjetDisponible(), a.u);
        a.u->Visible = false;
        EXPECT_EQ(a.t->AutreObjetDisponible(), nullptr);
    }
    {
        // A display: its siblings while its tab is available, else the tab's fallback.
        Arbre a;
        EXPECT_EQ(a.t1->AutreObjetDisponible(), a.t2);
        a.t->Actif = false;
        EXPECT_EQ(a.t1->AutreObjetDisponible(), a.u);
        a.t->Actif = true;
        a.t2->Visible = false;
        EXPECT_EQ(a.t1->AutreObjetDisponible(), nullptr);
    }
    TGroupeDeTravail seul("S");
    EXPECT_EQ(seul.AutreObjetDisponible(), nullptr);
}

TEST(ModeleAffichage, ColoursComeFromTheWorkGroupsSet)
{
    Arbre a;
    const TJeuxCouleurs& jeu = JeuCouleursOlive();
    a.groupe->DefinirJeuCouleurs(jeu);
    struct Cas {
        TObjetAffichage* objet;
        TColor active, fond, selection, menu;
    };
    auto sansGroupe = std::make_unique<TOnglet>(nullptr, "X");
    auto affichageSeul = std::make_unique<TAffichage>(nullptr, "Y");
    const Cas cas[] = {
        {a.groupe.get(), jeu.Nuance4, jeu.Nuance4, jeu.Nuance6, jeu.Nuance1},
        {a.t, jeu.Nuance6, jeu.Nuance4, jeu.Nuance6, jeu.Nuance1},
        {a.t1, jeu.Nuance4, clBtnFace, clHighlight, 0},
        {sansGroupe.get(), 0, clBtnFace, clHighlight, 0},
        {affichageSeul.get(), 0, clBtnFace, clHighlight, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.objet->Nom);
        EXPECT_EQ(c.objet->CouleurActive(), c.active);
        EXPECT_EQ(c.objet->CouleurFond(), c.fond);
        EXPECT_EQ(c.objet->CouleurSelection(), c.selection);
        EXPECT_EQ(c.objet->CouleurMenu(), c.menu);
    }
    EXPECT_EQ(a.groupe->JeuxCouleurs().Nom, jeu.Nom);
}

TEST(ModeleAffichage, TheMenuPictureIsTheFifthSquareOfTheIconMadeOnce)
{
    Arbre a;
    // A strip of five 16 x 16 squares: square k filled with grey 40 k, the
    // fifth with a magenta corner.
    QImage bande(80, 16, QImage::Format_RGB32);
    for (int k = 0; k < 5; ++k)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bande.setPixel(16 * k + x, y, qRgb(40 * k, 40 * k, 40 * k));
    bande.setPixel(64, 0, qRgb(255, 0, 255));
    *a.t1->IconePropre() = bande;

    const QImage* image = a.t1->Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(16, 16));
    EXPECT_EQ(image->pixel(5, 5), qRgb(160, 160, 160));
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);

    // Kept even when the icon changes.
    a.t1->IconePropre()->fill(Qt::white);
    EXPECT_EQ(a.t1->Image(), image);
    EXPECT_EQ(image->pixel(5, 5), qRgb(160, 160, 160));

    // Opaque when not transparent; an icon given by FixerIcone is not owned.
    a.t2->Transparent = false;
    a.t2->FixerIcone(&bande);
    EXPECT_FALSE(a.t2->PossedeIcone);
    EXPECT_EQ(a.t2->IconePropre(), nullptr);
    EXPECT_EQ(a.t2->Image()->pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_EQ(a.u1->Image()->size(), QSize(0, 0));
}

TEST(ModeleAffichage, PngCacheLoadsOncePerNameAndKeepsNothingOnAFailure)
{
    static int dessins = 0;
    DeclarerRessourceImage(TTypeRessourceImage::Png, "EssaiListeAffichages", [] {
        ++dessins;
        return QImage(100, 20, QImage::Format_ARGB32);
    });
    TGroupeDeTravailQZ groupe("G");
    const QImage* image = groupe.ImagePng("EssaiListeAffichages");
    EXPECT_EQ(groupe.ImagePng("ESSAILISTEAFFICHAGES"), image);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(dessins, 1);
    EXPECT_THROW(groupe.ImagePng("EssaiAbsente"), EFOpenError);
    EXPECT_THROW(groupe.ImagePng("EssaiAbsente"), EFOpenError);
    // A picture of another kind under that name is not a PNG resource.
    DeclarerRessourceImage(TTypeRessourceImage::Bitmap, "EssaiBitmap", [] { return QImage(4, 4, QImage::Format_RGB32); });
    EXPECT_THROW(groupe.ImagePng("EssaiBitmap"), EFOpenError);

    // A display that takes a cached picture does not free it.
    auto* onglet = new TOnglet(groupe.Onglets(), "T");
    auto* affichage = new TAffichage(onglet->Affichages(), "A");
    affichage->FixerIcone(image);
    EXPECT_EQ(affichage->Icone(), image);
    EXPECT_EQ(affichage->Onglet(), onglet);
    EXPECT_EQ(affichage->Groupe(), &groupe);
}
