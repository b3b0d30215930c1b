<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>korva::recorder::Calibration</name>
    <message>
        <location filename="../../core/src/quantity.cpp" line="28"/>
        <source>Every count and value of a calibration must be a number.</source>
        <translation>Chaque valeur d’un étalonnage doit être un nombre.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="33"/>
        <source>The two points of a calibration need two different counts.</source>
        <translation>Les deux points d’un étalonnage doivent avoir deux valeurs lues différentes.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="36"/>
        <source>A calibration needs a unit.</source>
        <translation>Un étalonnage a besoin d’une unité.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="41"/>
        <source>A calibration&apos;s values from count 0 to 255 must be numbers: these points give values too large.</source>
        <translation>Les valeurs d’un étalonnage de 0 à 255 doivent être des nombres : ces points donnent des valeurs trop grandes.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="912"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>Le graphique montre les %1 dernières de %2 courbes : décochez des séries pour choisir lesquelles.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1100"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Une session est en cours d’enregistrement : enregistrez à nouveau une fois terminé.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1109"/>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1117"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 n’est pas enregistré : ses séries dépassent les 2 Gio qu’un fichier de session peut contenir ; exportez les plus longues en .csv ou .xlsx et supprimez-les, puis enregistrez à nouveau</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="69"/>
        <source>temperature</source>
        <translation>température</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="70"/>
        <source>light</source>
        <translation>lumière</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="71"/>
        <source>resistance</source>
        <translation>résistance</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="72"/>
        <source>voltage</source>
        <translation>tension</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="73"/>
        <source>external 1</source>
        <translation>externe 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="74"/>
        <source>external 2</source>
        <translation>externe 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="75"/>
        <source>external 3</source>
        <translation>externe 3</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="76"/>
        <source>external 4</source>
        <translation>externe 4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="77"/>
        <source>output 1</source>
        <translation>sortie 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="78"/>
        <source>output 2</source>
        <translation>sortie 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="129"/>
        <location filename="../src/window.cpp" line="844"/>
        <source>&amp;Record</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="164"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="165"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, valeur = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="169"/>
        <source>Selected %1 to %2</source>
        <translation>Sélection : %1 à %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="170"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Aucune plage choisie : l’analyse porte sur toute la série</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="188"/>
        <source>&amp;Open session...</source>
        <translation>&amp;Ouvrir une session…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <source>Open session</source>
        <translation>Ouvrir une session</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <location filename="../src/window.cpp" line="196"/>
        <location filename="../src/window.cpp" line="1185"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Sessions de l’enregistreur (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Save session...</source>
        <translation>Enregistrer la &amp;session…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <location filename="../src/window.cpp" line="1183"/>
        <source>Save session</source>
        <translation>Enregistrer la session</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="199"/>
        <source>&amp;Export</source>
        <translation>&amp;Exporter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="203"/>
        <source>Table (CSV)...</source>
        <translation>Tableau (CSV)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="204"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Classeur (.xlsx)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="205"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Graphique en image (PNG)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="206"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Graphique en dessin (SVG)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="210"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="214"/>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="220"/>
        <source>Copy &amp;graph</source>
        <translation>Copier le &amp;graphique</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="221"/>
        <source>Copy &amp;table</source>
        <translation>Copier le &amp;tableau</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="233"/>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="235"/>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="236"/>
        <source>&amp;Projector mode</source>
        <translation>Mode &amp;projecteur</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="241"/>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="242"/>
        <source>The &amp;time graph</source>
        <translation>Le graphique en fonction du &amp;temps</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="243"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>Le graphique &amp;XY et les balayages</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="244"/>
        <source>The t&amp;riggered capture</source>
        <translation>La capture &amp;déclenchée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="252"/>
        <source>Inputs</source>
        <translation>Entrées</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="263"/>
        <location filename="../src/window.cpp" line="885"/>
        <source>counts</source>
        <translation>points</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="264"/>
        <source>volts</source>
        <translation>volts</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="265"/>
        <source>ohms</source>
        <translation>ohms</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="266"/>
        <location filename="../src/window.cpp" line="551"/>
        <source>calibrated...</source>
        <translation>étalonné…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="290"/>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Time graph</source>
        <translation>Graphique en fonction du temps</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>XY graph and sweep</source>
        <translation>Graphique XY et balayage</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Triggered capture</source>
        <translation>Capture déclenchée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="304"/>
        <location filename="../src/window.cpp" line="363"/>
        <source> /s</source>
        <translation> /s</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="305"/>
        <source>Samples a second: 0.0003 is about one an hour</source>
        <translation>Mesures par seconde : 0,0003 fait environ une par heure</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="306"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Au rythme du bus (entrées d’une seule puce)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="309"/>
        <location filename="../src/window.cpp" line="312"/>
        <location filename="../src/window.cpp" line="338"/>
        <location filename="../src/window.cpp" line="366"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="310"/>
        <source>until Stop</source>
        <translation>jusqu’à Arrêter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="313"/>
        <source>all</source>
        <translation>tout</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="314"/>
        <location filename="../src/window.cpp" line="373"/>
        <source>Rate</source>
        <translation>Cadence</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="316"/>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="317"/>
        <source>Show the last</source>
        <translation>Montrer les dernières</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="339"/>
        <source>Across (x)</source>
        <translation>En abscisse (x)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="340"/>
        <source>Up (y)</source>
        <translation>En ordonnée (y)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="341"/>
        <source>Sweep</source>
        <translation>Balayage</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="342"/>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="343"/>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="344"/>
        <source>Step</source>
        <translation>Pas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="345"/>
        <source>Settle</source>
        <translation>Stabilisation</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>rising</source>
        <translation>montant</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>falling</source>
        <translation>descendant</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="364"/>
        <source>the bus&apos;s pace</source>
        <translation>rythme du bus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="367"/>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="368"/>
        <source>Input</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="369"/>
        <source>Level</source>
        <translation>Seuil</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="370"/>
        <source>Edge</source>
        <translation>Front</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="371"/>
        <source>Before the trigger</source>
        <translation>Avant le déclenchement</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="372"/>
        <source>Samples</source>
        <translation>Mesures</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="374"/>
        <source>Give up after</source>
        <translation>Abandonner après</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="393"/>
        <source>Outputs</source>
        <translation>Sorties</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="418"/>
        <source>At the start, step</source>
        <translation>Au départ, faire passer</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="427"/>
        <source>to</source>
        <translation>à</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="434"/>
        <source>Runs</source>
        <translation>Séries</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="440"/>
        <source>&amp;Delete run</source>
        <translation>&amp;Supprimer la série</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="460"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Analyse de la série choisie (glisser sur le graphique pour choisir une plage)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="466"/>
        <source>Of</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="468"/>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="469"/>
        <source>Fit a line</source>
        <translation>Ajuster une droite</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="470"/>
        <source>Fit an exponential</source>
        <translation>Ajuster une exponentielle</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="519"/>
        <location filename="../src/window.cpp" line="663"/>
        <location filename="../src/window.cpp" line="1170"/>
        <location filename="../src/window.cpp" line="1179"/>
        <source>Korvalab Recorder</source>
        <translation>Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="608"/>
        <source>Calibrate %1</source>
        <translation>Étalonner %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="619"/>
        <source>What is measured</source>
        <translation>Ce qui est mesuré</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="620"/>
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="621"/>
        <source>First point: count</source>
        <translation>Premier point : valeur lue</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="622"/>
        <source>First point: value</source>
        <translation>Premier point : valeur</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="623"/>
        <source>Second point: count</source>
        <translation>Second point : valeur lue</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="624"/>
        <source>Second point: value</source>
        <translation>Second point : valeur</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="690"/>
        <source>Tick at least one input to record.</source>
        <translation>Cochez au moins une entrée à enregistrer.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="703"/>
        <source>Run %1</source>
        <translation>Série %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="514"/>
        <source>This run has no journal: %1</source>
        <translation>Cette série n’a pas de journal : %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="707"/>
        <location filename="../src/window.cpp" line="745"/>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="721"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Cochez au moins une entrée à lire à chaque pas du balayage.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="741"/>
        <source>Sweep %1</source>
        <translation>Balayage %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="515"/>
        <source>The journal stopped: %1</source>
        <translation>Le journal s’est arrêté : %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="828"/>
        <source>%1: %2 samples</source>
        <translation>%1 : %2 mesures</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="829"/>
        <source>, %1 missed</source>
        <translation>, %1 manquées</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="830"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation> ; un convertisseur n’a pas répondu : ses valeurs ne sont pas des mesures</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="951"/>
        <source>time (s)</source>
        <translation>temps (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1013"/>
        <source>No samples of that signal in the range.</source>
        <translation>Aucune mesure de ce signal dans la plage.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1016"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1 : n = %2, min %3, max %4, moyenne %5, écart type %6</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1029"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Une droite a besoin de deux points ou plus à des endroits différents.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1034"/>
        <source>line fit</source>
        <translation>droite ajustée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1035"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1 : pente %2, ordonnée à l’origine %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1047"/>
        <source>No exponential fits these samples.</source>
        <translation>Aucune exponentielle ne correspond à ces mesures.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1057"/>
        <source>exponential fit</source>
        <translation>exponentielle ajustée</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1058"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1 : constante de temps %2 s, vers %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1069"/>
        <location filename="../src/window.cpp" line="1074"/>
        <source>There is no run to export.</source>
        <translation>Il n’y a pas de série à exporter.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1093"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1 : l’enregistreur exporte des fichiers .csv, .xlsx, .png et .svg</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1079"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1 : le graphique n’a pas pu être changé en image</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1142"/>
        <source>Saved %1</source>
        <translation>%1 enregistré</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1157"/>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 ne peut pas être ouvert : %2</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/window.cpp" line="1171"/>
        <source>The recorder ended last time before %n run(s) were saved. Take them back?</source>
        <translation>
            <numerusform>L’enregistreur s’est arrêté la dernière fois avant que %n série soit enregistrée. La reprendre ?</numerusform>
            <numerusform>L’enregistreur s’est arrêté la dernière fois avant que %n séries soient enregistrées. Les reprendre ?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1179"/>
        <source>Save the runs before closing?</source>
        <translation>Enregistrer les séries avant de fermer ?</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1215"/>
        <source>Korvalab Recorder help</source>
        <translation>Aide de Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Enregistre, trace et analyse les entrées de la carte Korvalab.</translation>
    </message>
</context>
</TS>
