object MFicheAffectationUtilisateurs: TOLTraductionEditeur
  Titre = 'Affectation des utilisateurs'
  LargeurEditeur = 460
  HauteurEditeur = 310
  TexteRiche =
    '{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss' +
    ' Arial;}}{\colortbl;\red0\green0\blue128;}'#10 +
    '\pard\sa120\f0\fs28\b\cf1 Affectation des' +
    ' utilisateurs\b0\cf0\fs18\par'#10 +
    '\par'#10 +
    'Cet \''e9cran donne aux utilisateurs l\''92acc\''e8s aux plannings' +
    ' que vous administrez. Dans chaque planning, un utilisateur' +
    ' appartient \''e0 un profil, qui fixe ses droits.\par'#10 +
    '\b Plannings.\b0  La liste de gauche montre les plannings que' +
    ' vous administrez ; celui qui est ouvert dans le programme est' +
    ' en gras. Cliquez sur un planning pour afficher ses' +
    ' affectations.\par'#10 +
    '\b Profils et utilisateurs.\b0  La liste de droite montre' +
    ' chaque profil, suivi des utilisateurs affect\''e9s au planning' +
    ' dans ce profil.\par'#10 +
    '\pard\li240\fi-240\sa60 - Pour affecter des utilisateurs' +
    ' \''e0 un profil, cliquez sur la ligne du profil et' +
    ' choisissez-les dans la liste propos\''e9e.\par'#10 +
    '- Pour changer le profil d\''92un utilisateur, faites' +
    ' glisser sa ligne sur celle d\''92un autre profil.\par'#10 +
    '- Pour retirer un utilisateur du planning, faites glisser' +
    ' sa ligne hors de la liste, ou s\''e9lectionnez-la et appuyez' +
    ' sur Suppr.\par'#10 +
    '\pard\par'#10 +
    '\pard\sa120 Chaque modification est envoy\''e9e au serveur de' +
    ' donn\''e9es ; les listes sont mises \''e0 jour d\''e8s qu\''92il' +
    ' l\''92a accept\''e9e. Les utilisateurs pr\''e9d\''e9finis SPR et' +
    ' INV n\''92apparaissent pas.\par'#10 +
    '}'#10
end
