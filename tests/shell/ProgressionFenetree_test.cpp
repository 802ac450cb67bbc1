// The model's progress in the windowed program: the program's waiting
// window shows it, and the events waiting meanwhile (timers, painting) run
// before the operation ends.
#include "model/frame/TableModele.h"
#include "tests/support/ApplicationWidgets.h"
#include "ui/dialogues/OLPatience.h"
#include "ui/service/InterfaceFenetree.h"

#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ProgressionFenetree, UneLongueSuppressionMontreSaProgressionEtLaisseTournerLesMinuteries)
{
    qztest::applicationWidgets();
    InstallerInterfaceFenetree();
    bool declenche = false;
    int etapeDuDeclenchement = -1;
    bool visiblePendant = false;
    {
        TProgressionEnsemble progression(300);
        ASSERT_NE(PatienceGlobale, nullptr);
        for (int i = 1; i <= 300; ++i) {
            if (i == 100)
                QTimer::singleShot(0, [&] { declenche = true; });
            progression.Avancer();
            visiblePendant = PatienceGlobale->isVisible();
            if (declenche && etapeDuDeclenchement < 0)
                etapeDuDeclenchement = i;
        }
        EXPECT_EQ(PatienceGlobale->Jauge()->value(), 300);
    }
    EXPECT_TRUE(visiblePendant);
    EXPECT_GE(etapeDuDeclenchement, 100);
    EXPECT_LE(etapeDuDeclenchement, 103);
    EXPECT_FALSE(PatienceGlobale->isVisible());
    InstallerInterfaceUtilisateur(nullptr);
    LibererFenetresInterface();
}
