// Start-up of the array family.
#pragma once

// Registers every array class that can be re-created by name
// (TArrayOfInteger, TFixedArrayOfInteger...) with the class-name registry.
// Called once from the program's module initialisation.
void EnregistrerClassesTableaux();
