#include "dataclient/EcrGlobale.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "shell/ComposantsServiceWeb.h"
#include "shell/ModulesProgramme.h"

#include <gtest/gtest.h>

// The closing steps of the base adapter leave the model as a fresh start
// finds it: base parameters not modified, network base 0 marked closed,
// every family shown again.
TEST(BaseModeleServiceWeb, EtapesDeFermetureDeLaBase)
{
    InitialiserModulesProgramme();
    {
        TSupNetBase base;
        TBaseServiceWebModele adaptateur;
        ParametresBase().SetModifie(true);
        base.Controle().DefinirBaseFermee(false);
        AffichageFamilles().fill(0);

        adaptateur.ParametresNonModifies();
        EXPECT_FALSE(ParametresBase().Modifie);
        adaptateur.SignalerBaseFermee();
        EXPECT_TRUE(base.Controle().BaseFermee());
        adaptateur.ReinitialiserOuverture();
        for (int32_t f : AffichageFamilles())
            EXPECT_EQ(f, 1);
    }
    FinaliserModulesProgramme();
}
