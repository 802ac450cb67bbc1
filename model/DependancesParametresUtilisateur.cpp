/*
 * Holds the user settings in memory, zero at start except the family switches.
 */
#include "model/DependancesParametresUtilisateur.h"

std::array<uint8_t, 13> ReglagesOccupationEntete{};
int32_t ReglageParametreOptionnel = 0;
uint8_t ReglageServices = 0;
std::array<int32_t, 7> AffichageFamilles = {1, 1, 1, 1, 1, 1, 1};
