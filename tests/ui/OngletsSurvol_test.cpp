// A tab under the mouse writes its caption in the hover font (bold) without
// being resized: every tab other than the current one is wide enough for
// its caption in that font, whatever the caption's letters.
#include "tests/support/ApplicationWidgets.h"
#include "ui/base/UtilitairesCouleur.h"
#include "ui/controles/OLControleOngletsEtAffichages.h"

#include <QEnterEvent>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The main window's tab bar, its settings as the main window gives them,
// on a work group of tabs without displays.
struct BarreOnglets {
    QApplication& application = qztest::applicationWidgets();
    std::unique_ptr<TGroupeDeTravail> groupe = std::make_unique<TGroupeDeTravail>("G");
    std::vector<TOnglet*> onglets;
    TOLControleOngletsEtAffichages controle;

    explicit BarreOnglets(const std::vector<std::string>& libelles)
    {
        groupe->DefinirJeuCouleurs(JeuCouleursOlive());
        for (std::size_t i = 0; i < libelles.size(); ++i) {
            auto* onglet = new TOnglet(groupe->Onglets(), "O" + std::to_string(i));
            onglet->Libelle = libelles[i];
            onglets.push_back(onglet);
        }
        groupe->Onglets()->FixerCourant(onglets[0]);
        controle.Chevauchement = 0;
        controle.SetHauteurOnglet(22);
        controle.RayonCourbure = 5;
        controle.MargeTexte = 6;
        controle.resize(900, controle.height());
        controle.AttacherOnglets(groupe->Onglets());
        controle.show();
    }
    TGraphicTab* Onglet(std::size_t i) { return controle.OngletDe(onglets[i]); }
};

} // namespace

TEST(OngletsSurvol, LaLegendeEnGrasTientDansLOngletSurvole)
{
    // Wide and narrow letters, accents, and a caption under the minimum width.
    const std::vector<std::string> libelles = {"Plannings", "Param\xE8tres de communication", "Utilisateurs",
                                               "MMMMMMMMMMMM", "X", "Connexion au serveur de donn\xE9" "es"};
    BarreOnglets barre(libelles);
    for (std::size_t i = 1; i < libelles.size(); ++i) {
        TGraphicTab* onglet = barre.Onglet(i);
        ASSERT_TRUE(onglet) << i;
        const int largeur = onglet->width();
        const QPoint centre = onglet->rect().center();
        QEnterEvent entree(centre, onglet->mapTo(onglet->window(), centre), onglet->mapToGlobal(centre));
        QApplication::sendEvent(onglet, &entree);
        ASSERT_TRUE(onglet->Survole()) << i;
        onglet->ChoisirPolice();
        EXPECT_TRUE(onglet->font().bold()) << "the hover font is in use";
        EXPECT_EQ(onglet->width(), largeur) << "hovering resizes nothing";
        const int fin = onglet->PositionTexte().x() + QFontMetrics(onglet->font()).horizontalAdvance(onglet->Texte());
        EXPECT_LE(fin, onglet->width()) << onglet->Texte().toStdString();
        onglet->Quitter();
    }
}

// The current tab is drawn in its own font and keeps the width it had.
TEST(OngletsSurvol, LOngletCourantGardeSaLargeur)
{
    BarreOnglets barre({"Param\xE8tres de communication", "Plannings"});
    TGraphicTab* courant = barre.Onglet(0);
    ASSERT_TRUE(courant);
    const QFontMetrics police(barre.controle.PoliceCourant.Police);
    const int attendue = std::max(40, police.horizontalAdvance(courant->Texte()) + 6 + 5);
    EXPECT_EQ(courant->width(), attendue);
}
