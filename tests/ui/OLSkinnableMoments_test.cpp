// The moments at which a skinned widget without skin data takes its nearest
// ancestor's on its own: polished, shown, painted, moved to another parent.
#include "tests/support/ApplicationWidgets.h"
#include "ui/style/OLSkinnable.h"
#include "ui/style/OLbsSkinData.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Notes whether it held skin data at its first resize and its first paint.
class Temoin : public QWidget, public TOLSkinnableControle {
public:
    explicit Temoin(QWidget* parent = nullptr) : QWidget(parent), TOLSkinnableControle(this) {}
    // Empty until the event comes, so an event that never happened is told apart from one that
    // came without skin data.
    std::optional<bool> AuPremierRedimensionnement, ALaPremierePeinture;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // This tests whether a value was noted, not the value itself: a noted false is kept, and
        // later resizes cannot replace it.
        if (!AuPremierRedimensionnement)
            AuPremierRedimensionnement = ADesSkinData();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!ALaPremierePeinture)
            ALaPremierePeinture = ADesSkinData();
    }
};

} // namespace

TEST(SkinnableMoments, EachMomentTakesTheAncestorsSkinDataWhenItComes)
{
    qztest::applicationWidgets();
    // Each row gives the one moment allowed, then whether the control holds skin data after the
    // polish, after the show and after the paint. The "moved" row stays false throughout because
    // the control gets its parent in its constructor, before the option is set, and never moves
    // again.
    const struct {
        const char* nom;
        unsigned moments;
        bool polie, affichee, peinte;
        // The first resize comes after the polish and before the show.
        bool auRedimensionnement;
    } cas[] = {
        {"polished", TOLCustomSkinnable::PrendreAuPolissage, true, true, true, true},
        {"shown", TOLCustomSkinnable::PrendreALAffichage, false, true, true, false},
        {"painted", TOLCustomSkinnable::PrendreALaPeinture, false, false, true, false},
        {"moved", TOLCustomSkinnable::PrendreAuChangementDeParent, false, false, false, false},
        {"never", 0, false, false, false, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // New objects for each row, since skin data taken in one case would hide what the next
        // moment does. The skin data are declared first so that they outlive the widgets using
        // them.
        TOLbsSkinData donnees;
        Temoin forme;
        forme.resize(60, 60);
        forme.SetOLSkinData(&donnees);
        // A plain widget in between, so the control has to look past its direct parent to find the
        // form's skin data.
        QWidget intermediaire(&forme);
        intermediaire.resize(60, 60);
        // Made after the form got its skin data: the walk never reached it.
        Temoin controle(&intermediaire);
        controle.setGeometry(5, 5, 20, 20);
        controle.OLSkinInformations.SetPrendreSkinParent(c.moments);

        // Polishing goes down to the children, so calling it by itself separates this moment from
        // the show, which would otherwise do both at once.
        forme.ensurePolished();
        EXPECT_EQ(controle.ADesSkinData(), c.polie);
        forme.show();
        EXPECT_EQ(controle.ADesSkinData(), c.affichee);
        EXPECT_EQ(controle.AuPremierRedimensionnement, std::optional<bool>(c.auRedimensionnement));
        forme.grab();
        EXPECT_EQ(controle.OLSkinData(), c.peinte ? &donnees : nullptr);
        // For "painted" this is true: the skin data are taken before paintEvent runs, so even the
        // first painting has them.
        EXPECT_EQ(controle.ALaPremierePeinture, std::optional<bool>(c.peinte));
    }
}

TEST(SkinnableMoments, ShownAgainElsewhereItTakesItsNewAncestorsSkinData)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees;
    Temoin forme;
    forme.resize(60, 60);
    forme.SetOLSkinData(&donnees);
    QWidget nu;
    nu.resize(60, 60);
    Temoin controle(&nu);
    controle.OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuPolissage |
                                                     TOLCustomSkinnable::PrendreALAffichage);
    nu.show();
    // Nothing skinned around it: none to take.
    EXPECT_FALSE(controle.ADesSkinData());

    // The form is shown before the move because a child gets its show event only under a visible
    // parent.
    forme.show();
    controle.setParent(&forme);
    EXPECT_FALSE(controle.ADesSkinData());
    // setParent left the control hidden, and a parent change is not among its moments, so this
    // show is what brings the skin data.
    controle.show();
    EXPECT_EQ(controle.OLSkinData(), &donnees);
}

TEST(SkinnableMoments, SkinDataOfItsOwnAreKeptAtEveryMoment)
{
    qztest::applicationWidgets();
    TOLbsSkinData donnees, siennes;
    Temoin forme;
    forme.resize(60, 60);
    forme.SetOLSkinData(&donnees);
    Temoin controle(&forme);
    controle.OLSkinInformations.SetPrendreSkinParent(
        TOLCustomSkinnable::PrendreALaPeinture | TOLCustomSkinnable::PrendreAuChangementDeParent |
        TOLCustomSkinnable::PrendreAuPolissage | TOLCustomSkinnable::PrendreALAffichage);
    // Set before any of the four moments occurs, so each one finds the control already provided
    // for.
    controle.SetOLSkinData(&siennes);
    forme.show();
    forme.grab();
    // Going through no parent makes two real changes; setting the parent it already has would do
    // nothing.
    controle.setParent(nullptr);
    controle.setParent(&forme);
    controle.show();
    EXPECT_EQ(controle.OLSkinData(), &siennes);
}
