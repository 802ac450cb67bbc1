/*
 * Maps a state number of the client state machine to the text of its constant's name.
 */
#include "shell/EtatClient.h"

std::string NomEtatClient(TypeEtatClient etat)
{
    switch (etat) {
    case SuspendreRechercheControleur: return "SuspendreRechercheControleur";
    case RechercheControleurSuspendue: return "RechercheControleurSuspendue";
    case DeconnecteDuControleur: return "DeconnecteDuControleur";
    case ServeurSelectionne: return "ServeurSelectionne";
    case EnCoursDeConnexionAuServeur: return "EnCoursDeConnexionAuServeur";
    case ConnecteAuServeur: return "ConnecteAuServeur";
    case ConnexionServeurPrete: return "ConnexionServeurPrete";
    case EnCoursDeSaisieDuLogin: return "EnCoursDeSaisieDuLogin";
    case LoginSaisi: return "LoginSaisi";
    case EnCoursDeLogin: return "EnCoursDeLogin";
    case Logue: return "Logue";
    case EnCoursDeChargementBase: return "EnCoursDeChargementBase";
    case BaseChargee: return "BaseChargee";
    case EnEdition: return "EnEdition";
    // TypeEtatClient is a plain 8-bit integer, so a number between the constants, such as 5,
    // compiles and ends here. A constant added to the header without its own case gets this text
    // too.
    default: return "? ? ? ? ? ? ?";
    }
}
