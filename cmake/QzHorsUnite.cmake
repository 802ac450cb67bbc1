# Sources compiled on their own in the unity build (QZ_UNITY): a name of
# theirs clashes with one of another file of their group, or a helper of
# theirs has the name of a neighbour's helper of other parameters (the call
# could silently take the other one). scripts/unity-clashes lists the files
# to add when the unity build breaks. A file compiled with options of its
# own is listed too (a group is compiled with the options of the target).
set(QZ_HORS_UNITE
  platform/Admission.cpp
  tests/model/OperationsCoursLoopback_test.cpp
  tests/platform/Admission_test.cpp
  tests/runtime/Serialisation_test.cpp
  tests/shell/CoursRoute2_test.cpp
  tests/shell/CoursRoute_test.cpp
  tests/shell/DiplomesRoute2_test.cpp
  tests/shell/DiplomesRoute_test.cpp
  tests/shell/EcransRoute_test.cpp
  tests/shell/EtudiantsRoute_test.cpp
  tests/shell/LegendesEcrans_test.cpp
  tests/shell/ModeExclusifRoute_test.cpp
  tests/shell/PiloteEtatClient_test.cpp
  tests/shell/RegroupementsRoute_test.cpp
  tests/shell/RouteComplete_test.cpp
  tests/shell/SallesRoute_test.cpp
  tests/shell/TDOptionsRoute_test.cpp
  tests/tools/ContributionRequests_test.cpp
  tests/tools/CourseSplitRequests_test.cpp
  tests/tools/FamilyRequests_test.cpp
  tests/tools/LoopbackServer_test.cpp
  tests/tools/RelationRequests_test.cpp
  tests/tools/SeedGenerator_test.cpp
  tests/tools/SubjectRequests_test.cpp
  tests/ui/FermerAutresFenetres_test.cpp
  tests/ui/OLControleOngletsEtAffichages_test.cpp
  tests/ui/OLMessages_test.cpp
  tests/ui/OLSkinnable_test.cpp
  tests/ui/OLbsSkinCtrls_test.cpp
  tests/ui/OLbsSkinData_test.cpp
  tests/ui/RynStringList_test.cpp
  tests/ui/SkinsApplicationQZ_test.cpp
)
