<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>korva::recorder::AnalysisPanel</name>
    <message>
        <location filename="../src/analysis_panel.cpp" line="59"/>
        <source>%1 from %2 to %3 %4</source>
        <translation>%1 de %2 à %3 %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="61"/>
        <source>the whole run</source>
        <translation>toute la série</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="68"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Analyse de la série choisie (glisser sur le graphique pour choisir une plage)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="76"/>
        <source>Of</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="78"/>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="79"/>
        <source>Fit a line</source>
        <translation>Ajuster une droite</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="80"/>
        <source>Fit an exponential</source>
        <translation>Ajuster une exponentielle</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="81"/>
        <source>Fit a quadratic</source>
        <translation>Ajuster une parabole</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="82"/>
        <source>Fit a sine</source>
        <translation>Ajuster une sinusoïde</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="83"/>
        <source>Slope at a point</source>
        <translation>Pente en un point</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="84"/>
        <source>Click the point on the graph next: the tangent there is drawn</source>
        <translation>Cliquez ensuite sur le point du graphique : la tangente y est tracée</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="85"/>
        <source>Area</source>
        <translation>Aire</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="86"/>
        <source>The area under the curve over the selected range (or the whole run)</source>
        <translation>L’aire sous la courbe sur l’intervalle sélectionné (ou toute la série)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="104"/>
        <source>Click the point on the graph whose slope you want.</source>
        <translation>Cliquez sur le point du graphique dont vous voulez la pente.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="126"/>
        <source>No samples of that signal in the range.</source>
        <translation>Aucune mesure de ce signal dans la plage.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="129"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1 : n = %2, min %3, max %4, moyenne %5, écart type %6</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="158"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Une droite a besoin de deux points ou plus à des endroits différents.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="163"/>
        <source>line fit</source>
        <translation>droite ajustée</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="164"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1 : pente %2, ordonnée à l’origine %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="169"/>
        <source>No exponential fits these samples.</source>
        <translation>Aucune exponentielle ne correspond à ces mesures.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="173"/>
        <source>exponential fit</source>
        <translation>exponentielle ajustée</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="175"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1 : constante de temps %2 s, vers %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="180"/>
        <source>A quadratic needs three or more points at different places.</source>
        <translation>Une parabole demande au moins trois points à des endroits différents.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="185"/>
        <source>quadratic fit</source>
        <translation>parabole ajustée</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="186"/>
        <source>%1: y = a x² + b x + c with a = %2, b = %3, c = %4, R² = %5</source>
        <translation>%1 : y = a x² + b x + c avec a = %2, b = %3, c = %4, R² = %5</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>A sine is fitted on a time graph.</source>
        <translation>Une sinusoïde s’ajuste sur un graphique en fonction du temps.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>No sine fits these samples.</source>
        <translation>Aucune sinusoïde ne correspond à ces mesures.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="196"/>
        <source>sine fit</source>
        <translation>sinusoïde ajustée</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="197"/>
        <source>%1: frequency %2 Hz (period %3 s), amplitude %4, phase %5 rad, offset %6, R² = %7</source>
        <translation>%1 : fréquence %2 Hz (période %3 s), amplitude %4, phase %5 rad, décalage %6, R² = %7</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="227"/>
        <source>No slope there: the samples around it are too few or not at different places.</source>
        <translation>Pas de pente ici : les mesures autour sont trop peu nombreuses ou pas à des endroits différents.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="233"/>
        <source>tangent</source>
        <translation>tangente</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="238"/>
        <location filename="../src/analysis_panel.cpp" line="260"/>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="239"/>
        <source>%1: slope at x = %2: %3 %4 per %5 (y = %6)</source>
        <translation>%1 : pente en x = %2 : %3 %4 par %5 (y = %6)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="242"/>
        <source>%1: slope at t = %2 s: %3 %4/s (value %5)</source>
        <translation>%1 : pente en t = %2 s : %3 %4/s (valeur %5)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="252"/>
        <source>An area needs two or more samples in the range.</source>
        <translation>Une aire demande au moins deux mesures dans l’intervalle.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="261"/>
        <source>%1: area from %2 to %3: %4 %5 × %6</source>
        <translation>%1 : aire de %2 à %3 : %4 %5 × %6</translation>
    </message>
</context>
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
    <name>korva::recorder::ClassShare</name>
    <message>
        <location filename="../src/class_share.cpp" line="192"/>
        <source>starting</source>
        <translation>démarrage</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="193"/>
        <source>waiting for the broker (%1)</source>
        <translation>en attente du broker (%1)</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="194"/>
        <source>connected: %1 on %2</source>
        <translation>connecté : %1 sur %2</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="195"/>
        <source>korvalab share is sharing this PC: the runs go to it</source>
        <translation>korvalab share partage ce PC : les mesures lui sont confiées</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="196"/>
        <source>cannot share: %1</source>
        <translation>partage impossible : %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="198"/>
        <source>; runs waiting: %1</source>
        <translation>; mesures en attente : %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="208"/>
        <source>not shared</source>
        <translation>non partagé</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ColumnDialog</name>
    <message>
        <location filename="../src/lesson_tools.cpp" line="16"/>
        <source>%1 (at character %2)</source>
        <translation>%1 (au caractère %2)</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="22"/>
        <source>Calculated column</source>
        <translation>Colonne calculée</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="27"/>
        <source>e.g. I</source>
        <translation>p. ex. I</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="30"/>
        <source>e.g. v / 1000</source>
        <translation>p. ex. v / 1000</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="34"/>
        <source>e.g. A</source>
        <translation>p. ex. A</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="35"/>
        <source>&amp;Name</source>
        <translation>&amp;Nom</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="36"/>
        <source>&amp;Formula</source>
        <translation>&amp;Formule</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="37"/>
        <source>&amp;Unit</source>
        <translation>&amp;Unité</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="39"/>
        <source>Signals by their names (temp, light, r, v, ext1 to ext4, out1, out2) in the units they are shown in, t for the time, numbers, + - * / ^, parentheses, and sqrt ln log exp sin cos abs.</source>
        <translation>Les signaux par leur nom (temp, light, r, v, ext1 à ext4, out1, out2) dans les unités où ils sont affichés, t pour le temps, des nombres, + - * / ^, des parenthèses et sqrt ln log exp sin cos abs.</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="67"/>
        <source>The column needs a name.</source>
        <translation>La colonne a besoin d’un nom.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::FileActions</name>
    <message>
        <location filename="../src/file_actions.cpp" line="28"/>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="29"/>
        <source>&amp;Open session...</source>
        <translation>&amp;Ouvrir une session…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <source>Open session</source>
        <translation>Ouvrir une session</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <location filename="../src/file_actions.cpp" line="91"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Sessions de l’enregistreur (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="34"/>
        <source>&amp;Save session...</source>
        <translation>Enregistrer la &amp;session…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="38"/>
        <source>&amp;Export</source>
        <translation>&amp;Exporter</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="46"/>
        <source>Table (CSV)...</source>
        <translation>Tableau (CSV)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="49"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Classeur (.xlsx)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="50"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Graphique en image (PNG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="51"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Graphique en dessin (SVG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="100"/>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="60"/>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="47"/>
        <source>Table for a spreadsheet with a decimal comma (CSV)...</source>
        <translation>Tableau pour un tableur à virgule décimale (CSV)...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="67"/>
        <source>Copy &amp;graph</source>
        <translation>Copier le &amp;graphique</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="68"/>
        <source>Copy &amp;table</source>
        <translation>Copier le &amp;tableau</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="80"/>
        <source>&amp;Quit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="89"/>
        <source>Save session</source>
        <translation>Enregistrer la session</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="120"/>
        <source>%1 started %2</source>
        <translation>%1 commencé le %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="130"/>
        <location filename="../src/file_actions.cpp" line="135"/>
        <source>There is no run to export.</source>
        <translation>Il n’y a pas de série à exporter.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="145"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1 : le graphique n’a pas pu être changé en image</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="160"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1 : l’enregistreur exporte des fichiers .csv, .xlsx, .png et .svg</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="167"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Une session est en cours d’enregistrement : enregistrez à nouveau une fois terminé.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="176"/>
        <source>Saving %1...</source>
        <translation>Enregistrement de %1...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="184"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 n’est pas enregistré : ses séries dépassent les 2 Gio qu’un fichier de session peut contenir ; exportez les plus longues en .csv ou .xlsx et supprimez-les, puis enregistrez à nouveau</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="208"/>
        <source>Saved %1</source>
        <translation>%1 enregistré</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="216"/>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 ne peut pas être ouvert : %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="229"/>
        <location filename="../src/file_actions.cpp" line="238"/>
        <source>Korvalab Recorder</source>
        <translation>Korvalab Recorder</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/file_actions.cpp" line="230"/>
        <source>The recorder ended last time before %n run(s) were saved. Take them back?</source>
        <translation>
            <numerusform>L’enregistreur s’est arrêté la dernière fois avant que %n série soit enregistrée. La reprendre ?</numerusform>
            <numerusform>L’enregistreur s’est arrêté la dernière fois avant que %n séries soient enregistrées. Les reprendre ?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="238"/>
        <source>Save the runs before closing?</source>
        <translation>Enregistrer les séries avant de fermer ?</translation>
    </message>
</context>
<context>
    <name>korva::recorder::Formula</name>
    <message>
        <location filename="../../core/src/formula.cpp" line="32"/>
        <source>A formula may be at most 1000 characters long.</source>
        <translation>Une formule peut comporter au plus 1000 caractères.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="37"/>
        <source>The formula is empty.</source>
        <translation>La formule est vide.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="41"/>
        <source>Write only what follows the = sign: the column&apos;s name has a field of its own.</source>
        <translation>N’écrivez que ce qui suit le signe = : le nom de la colonne a son propre champ.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="49"/>
        <source>This closing parenthesis has no opening one.</source>
        <translation>Cette parenthèse fermante n’a pas de parenthèse ouvrante.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="53"/>
        <source>An operator (+ - * / ^) is expected here.</source>
        <translation>Un opérateur (+ - * / ^) est attendu ici.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="80"/>
        <source>The formula is nested too deeply.</source>
        <translation>La formule est trop profondément imbriquée.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="143"/>
        <source>The formula ends where a number, a signal or a parenthesis is expected.</source>
        <translation>La formule s’arrête là où un nombre, un signal ou une parenthèse est attendu.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="159"/>
        <source>A number, a signal or an opening parenthesis is expected here.</source>
        <translation>Un nombre, un signal ou une parenthèse ouvrante est attendu ici.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="166"/>
        <source>This character cannot be in a formula.</source>
        <translation>Ce caractère ne peut pas figurer dans une formule.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="174"/>
        <source>A closing parenthesis or an operator is expected here.</source>
        <translation>Une parenthèse fermante ou un opérateur est attendu ici.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="178"/>
        <source>This parenthesis is never closed.</source>
        <translation>Cette parenthèse n’est jamais fermée.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="206"/>
        <source>This number&apos;s exponent has no digits.</source>
        <translation>L’exposant de ce nombre n’a pas de chiffres.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="217"/>
        <source>This number is too large.</source>
        <translation>Ce nombre est trop grand.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="220"/>
        <source>This number cannot be read.</source>
        <translation>Ce nombre ne peut pas être lu.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="240"/>
        <source>A function needs its argument in parentheses, as in sqrt(v).</source>
        <translation>Une fonction demande son argument entre parenthèses, comme dans sqrt(v).</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="255"/>
        <source>This name is no signal, function or constant the recorder knows.</source>
        <translation>Ce nom n’est ni un signal, ni une fonction, ni une constante que l’enregistreur connaît.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::InputsPanel</name>
    <message>
        <location filename="../src/inputs_panel.cpp" line="18"/>
        <source>Inputs</source>
        <translation>Entrées</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="29"/>
        <source>counts</source>
        <translation>points</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="30"/>
        <source>volts</source>
        <translation>volts</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="31"/>
        <source>ohms</source>
        <translation>ohms</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="32"/>
        <location filename="../src/inputs_panel.cpp" line="75"/>
        <source>calibrated...</source>
        <translation>étalonné…</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="138"/>
        <source>Calibrate %1</source>
        <translation>Étalonner %1</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="149"/>
        <source>What is measured</source>
        <translation>Ce qui est mesuré</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="150"/>
        <source>Unit</source>
        <translation>Unité</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="151"/>
        <source>First point: count</source>
        <translation>Premier point : valeur lue</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="152"/>
        <source>First point: value</source>
        <translation>Premier point : valeur</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="153"/>
        <source>Second point: count</source>
        <translation>Second point : valeur lue</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="154"/>
        <source>Second point: value</source>
        <translation>Second point : valeur</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ModePanel</name>
    <message>
        <location filename="../src/mode_panel.cpp" line="11"/>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Time graph</source>
        <translation>Graphique en fonction du temps</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>XY graph and sweep</source>
        <translation>Graphique XY et balayage</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Triggered capture</source>
        <translation>Capture déclenchée</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="25"/>
        <location filename="../src/mode_panel.cpp" line="89"/>
        <source> /s</source>
        <translation> /s</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="26"/>
        <source>Samples a second: 0.0003 is about one an hour</source>
        <translation>Mesures par seconde : 0,0003 fait environ une par heure</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="27"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Au rythme du bus (entrées d’une seule puce)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="30"/>
        <location filename="../src/mode_panel.cpp" line="33"/>
        <location filename="../src/mode_panel.cpp" line="62"/>
        <location filename="../src/mode_panel.cpp" line="93"/>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="31"/>
        <source>until Stop</source>
        <translation>jusqu’à Arrêter</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="34"/>
        <source>all</source>
        <translation>tout</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="35"/>
        <location filename="../src/mode_panel.cpp" line="100"/>
        <source>Rate</source>
        <translation>Cadence</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="37"/>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="38"/>
        <source>Show the last</source>
        <translation>Montrer les dernières</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="63"/>
        <source>Across (x)</source>
        <translation>En abscisse (x)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="64"/>
        <source>Up (y)</source>
        <translation>En ordonnée (y)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="65"/>
        <source>Sweep</source>
        <translation>Balayage</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="66"/>
        <source>From</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="67"/>
        <source>To</source>
        <translation>À</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="68"/>
        <source>Step</source>
        <translation>Pas</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="69"/>
        <source>Settle</source>
        <translation>Stabilisation</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>rising</source>
        <translation>montant</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>falling</source>
        <translation>descendant</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="90"/>
        <source>the bus&apos;s pace</source>
        <translation>rythme du bus</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="94"/>
        <source>none</source>
        <translation>aucune</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="95"/>
        <source>Input</source>
        <translation>Entrée</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="96"/>
        <source>Level</source>
        <translation>Seuil</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="97"/>
        <source>Edge</source>
        <translation>Front</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="98"/>
        <source>Before the trigger</source>
        <translation>Avant le déclenchement</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="99"/>
        <source>Samples</source>
        <translation>Mesures</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="101"/>
        <source>Give up after</source>
        <translation>Abandonner après</translation>
    </message>
</context>
<context>
    <name>korva::recorder::OutputsPanel</name>
    <message>
        <location filename="../src/outputs_panel.cpp" line="13"/>
        <source>Outputs</source>
        <translation>Sorties</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="40"/>
        <source>At the start, step</source>
        <translation>Au départ, faire passer</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="49"/>
        <source>to</source>
        <translation>à</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="478"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>Le graphique montre les %1 dernières de %2 courbes : décochez des séries pour choisir lesquelles.</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="24"/>
        <source>temperature</source>
        <translation>température</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="25"/>
        <source>light</source>
        <translation>lumière</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="26"/>
        <source>resistance</source>
        <translation>résistance</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="27"/>
        <source>voltage</source>
        <translation>tension</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="28"/>
        <source>external 1</source>
        <translation>externe 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="29"/>
        <source>external 2</source>
        <translation>externe 2</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="30"/>
        <source>external 3</source>
        <translation>externe 3</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="31"/>
        <source>external 4</source>
        <translation>externe 4</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="32"/>
        <source>output 1</source>
        <translation>sortie 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="33"/>
        <source>output 2</source>
        <translation>sortie 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="52"/>
        <location filename="../src/window.cpp" line="423"/>
        <source>&amp;Record</source>
        <translation>&amp;Enregistrer</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="152"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="153"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, valeur = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="167"/>
        <source>Selected %1 to %2</source>
        <translation>Sélection : %1 à %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="168"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Aucune plage choisie : l’analyse porte sur toute la série</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="185"/>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="186"/>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;Projector mode</source>
        <translation>Mode &amp;projecteur</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <source>The &amp;time graph</source>
        <translation>Le graphique en fonction du &amp;temps</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="195"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>Le graphique &amp;XY et les balayages</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="196"/>
        <source>The t&amp;riggered capture</source>
        <translation>La capture &amp;déclenchée</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="46"/>
        <source>counts</source>
        <translation>points</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="233"/>
        <location filename="../src/window.cpp" line="322"/>
        <source>Korvalab Recorder</source>
        <translation>Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="335"/>
        <source>Tick at least one input to record.</source>
        <translation>Cochez au moins une entrée à enregistrer.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="346"/>
        <source>Run %1</source>
        <translation>Série %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="228"/>
        <source>This run has no journal: %1</source>
        <translation>Cette série n’a pas de journal : %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="286"/>
        <source>Export the selected rows</source>
        <translation>Exporter les lignes sélectionnées</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="291"/>
        <source>Exported to %1</source>
        <translation>Exporté vers %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="350"/>
        <location filename="../src/window.cpp" line="380"/>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="360"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Cochez au moins une entrée à lire à chaque pas du balayage.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="376"/>
        <source>Sweep %1</source>
        <translation>Balayage %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="229"/>
        <source>The journal stopped: %1</source>
        <translation>Le journal s’est arrêté : %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="407"/>
        <source>%1: %2 samples</source>
        <translation>%1 : %2 mesures</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="408"/>
        <source>, %1 missed</source>
        <translation>, %1 manquées</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="409"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation> ; un convertisseur n’a pas répondu : ses valeurs ne sont pas des mesures</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="93"/>
        <location filename="../src/window.cpp" line="510"/>
        <source>time (s)</source>
        <translation>temps (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="550"/>
        <source>Korvalab Recorder help</source>
        <translation>Aide de Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Enregistre, trace et analyse les entrées de la carte Korvalab.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="15"/>
        <location filename="../src/window_lesson.cpp" line="40"/>
        <source>&amp;Undo</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="21"/>
        <source>Point &amp;markers</source>
        <translation>&amp;Marqueurs des points</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="26"/>
        <source>&amp;Analysis</source>
        <translation>A&amp;nalyse</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="27"/>
        <source>&amp;Calculated column...</source>
        <translation>&amp;Colonne calculée...</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="30"/>
        <source>&amp;Annotate a point</source>
        <translation>A&amp;nnoter un point</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>&amp;Remove calculated column</source>
        <translation>&amp;Supprimer une colonne calculée</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Remove a&amp;nnotation</source>
        <translation>Supprimer une a&amp;nnotation</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Removed the column %1</source>
        <translation>Colonne %1 supprimée</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="42"/>
        <source>&amp;Undo deleting “%1”</source>
        <translation>&amp;Annuler la suppression de « %1 »</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="44"/>
        <source>&amp;Undo renaming “%1”</source>
        <translation>&amp;Annuler le renommage de « %1 »</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="53"/>
        <source>Given back: %1</source>
        <translation>Rétablie : %1</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="72"/>
        <source>The column needs a name.</source>
        <translation>La colonne a besoin d’un nom.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="92"/>
        <source>Click the point to annotate on the graph.</source>
        <translation>Cliquez sur le point du graphique à annoter.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="108"/>
        <source>Annotation</source>
        <translation>Annotation</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="109"/>
        <source>The note at %1 = %2:</source>
        <translation>La note en %1 = %2 :</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="109"/>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="109"/>
        <source>t</source>
        <translation>t</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RunTableView</name>
    <message>
        <location filename="../src/run_table.cpp" line="269"/>
        <source>&amp;Copy the selected rows</source>
        <translation>&amp;Copier les lignes sélectionnées</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="272"/>
        <source>&amp;Export the selected rows...</source>
        <translation>&amp;Exporter les lignes sélectionnées...</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RunsPanel</name>
    <message>
        <location filename="../src/runs_panel.cpp" line="12"/>
        <source>Runs</source>
        <translation>Séries</translation>
    </message>
    <message>
        <location filename="../src/runs_panel.cpp" line="18"/>
        <source>&amp;Delete run</source>
        <translation>&amp;Supprimer la série</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareDialog</name>
    <message>
        <location filename="../src/class_share.cpp" line="222"/>
        <source>Share with the class</source>
        <translation>Partager avec la classe</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Broker (host[:port]):</source>
        <translation>&amp;Broker (hôte[:port]) :</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Class:</source>
        <translation>&amp;Classe :</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>This PC&apos;s &amp;name:</source>
        <translation>&amp;Nom de ce PC :</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>&amp;Password file:</source>
        <translation>Fichier du mot de &amp;passe :</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="227"/>
        <source>TLS &amp;authority (CA file):</source>
        <translation>&amp;Autorité TLS (fichier CA) :</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="235"/>
        <source>none: no TLS</source>
        <translation>aucune : pas de TLS</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="242"/>
        <source>Set by the lab&apos;s class setting</source>
        <translation>Fixé par le réglage de classe du laboratoire</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareSwitch</name>
    <message>
        <location filename="../src/class_share.cpp" line="279"/>
        <source>&amp;Share with the class</source>
        <translation>&amp;Partager avec la classe</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="280"/>
        <source>Where...</source>
        <translation>Où...</translation>
    </message>
</context>
</TS>
