<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>korva::recorder::AnalysisPanel</name>
    <message>
        <location filename="../src/analysis_panel.cpp" line="59"/>
        <source>%1 from %2 to %3 %4</source>
        <translation>%1 von %2 bis %3 %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="61"/>
        <source>the whole run</source>
        <translation>die ganze Messreihe</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="68"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Auswertung der gewählten Messreihe (im Diagramm ziehen, um einen Bereich zu wählen)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="76"/>
        <source>Of</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="78"/>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="79"/>
        <source>Fit a line</source>
        <translation>Gerade anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="80"/>
        <source>Fit an exponential</source>
        <translation>Exponentialfunktion anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="81"/>
        <source>Fit a quadratic</source>
        <translation>Parabel anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="82"/>
        <source>Fit a sine</source>
        <translation>Sinus anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="83"/>
        <source>Slope at a point</source>
        <translation>Steigung in einem Punkt</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="84"/>
        <source>Click the point on the graph next: the tangent there is drawn</source>
        <translation>Klicken Sie danach den Punkt im Diagramm an: Dort wird die Tangente gezeichnet</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="85"/>
        <source>Area</source>
        <translation>Fläche</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="86"/>
        <source>The area under the curve over the selected range (or the whole run)</source>
        <translation>Die Fläche unter der Kurve über dem gewählten Bereich (oder der ganzen Messreihe)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="104"/>
        <source>Click the point on the graph whose slope you want.</source>
        <translation>Klicken Sie den Punkt im Diagramm an, dessen Steigung Sie wissen möchten.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="126"/>
        <source>No samples of that signal in the range.</source>
        <translation>Keine Messwerte dieses Signals im Bereich.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="129"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, Minimum %3, Maximum %4, Mittelwert %5, Standardabweichung %6</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="158"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Eine Gerade braucht zwei oder mehr Punkte an verschiedenen Stellen.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="163"/>
        <source>line fit</source>
        <translation>Ausgleichsgerade</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="164"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: Steigung %2, Achsenabschnitt %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="169"/>
        <source>No exponential fits these samples.</source>
        <translation>Keine Exponentialfunktion passt zu diesen Messwerten.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="173"/>
        <source>exponential fit</source>
        <translation>angepasste Exponentialfunktion</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="175"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: Zeitkonstante %2 s, gegen %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="180"/>
        <source>A quadratic needs three or more points at different places.</source>
        <translation>Eine Parabel braucht drei oder mehr Punkte an verschiedenen Stellen.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="185"/>
        <source>quadratic fit</source>
        <translation>Ausgleichsparabel</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="186"/>
        <source>%1: y = a x² + b x + c with a = %2, b = %3, c = %4, R² = %5</source>
        <translation>%1: y = a x² + b x + c mit a = %2, b = %3, c = %4, R² = %5</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>A sine is fitted on a time graph.</source>
        <translation>Ein Sinus wird im Zeitdiagramm angepasst.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>No sine fits these samples.</source>
        <translation>Zu diesen Messwerten passt kein Sinus.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="196"/>
        <source>sine fit</source>
        <translation>Ausgleichssinus</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="197"/>
        <source>%1: frequency %2 Hz (period %3 s), amplitude %4, phase %5 rad, offset %6, R² = %7</source>
        <translation>%1: Frequenz %2 Hz (Periode %3 s), Amplitude %4, Phase %5 rad, Verschiebung %6, R² = %7</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="227"/>
        <source>No slope there: the samples around it are too few or not at different places.</source>
        <translation>Dort gibt es keine Steigung: Die Messwerte um den Punkt sind zu wenige oder liegen nicht an verschiedenen Stellen.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="233"/>
        <source>tangent</source>
        <translation>Tangente</translation>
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
        <translation>%1: Steigung bei x = %2: %3 %4 pro %5 (y = %6)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="242"/>
        <source>%1: slope at t = %2 s: %3 %4/s (value %5)</source>
        <translation>%1: Steigung bei t = %2 s: %3 %4/s (Wert %5)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="252"/>
        <source>An area needs two or more samples in the range.</source>
        <translation>Eine Fläche braucht zwei oder mehr Messwerte im Bereich.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="261"/>
        <source>%1: area from %2 to %3: %4 %5 × %6</source>
        <translation>%1: Fläche von %2 bis %3: %4 %5 × %6</translation>
    </message>
</context>
<context>
    <name>korva::recorder::Calibration</name>
    <message>
        <location filename="../../core/src/quantity.cpp" line="28"/>
        <source>Every count and value of a calibration must be a number.</source>
        <translation>Jeder Zählwert und Wert einer Kalibrierung muss eine Zahl sein.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="33"/>
        <source>The two points of a calibration need two different counts.</source>
        <translation>Die beiden Punkte einer Kalibrierung brauchen zwei verschiedene Zählwerte.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="36"/>
        <source>A calibration needs a unit.</source>
        <translation>Eine Kalibrierung braucht eine Einheit.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="41"/>
        <source>A calibration&apos;s values from count 0 to 255 must be numbers: these points give values too large.</source>
        <translation>Die Werte einer Kalibrierung von Zählwert 0 bis 255 müssen Zahlen sein: diese Punkte ergeben zu große Werte.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ClassShare</name>
    <message>
        <location filename="../src/class_share.cpp" line="192"/>
        <source>starting</source>
        <translation>wird gestartet</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="193"/>
        <source>waiting for the broker (%1)</source>
        <translation>wartet auf den Broker (%1)</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="194"/>
        <source>connected: %1 on %2</source>
        <translation>verbunden: %1 auf %2</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="195"/>
        <source>korvalab share is sharing this PC: the runs go to it</source>
        <translation>korvalab share teilt diesen PC: die Messungen gehen an ihn</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="196"/>
        <source>cannot share: %1</source>
        <translation>kann nicht teilen: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="198"/>
        <source>; runs waiting: %1</source>
        <translation>; wartende Messungen: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="208"/>
        <source>not shared</source>
        <translation>nicht geteilt</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ColumnDialog</name>
    <message>
        <location filename="../src/lesson_tools.cpp" line="16"/>
        <source>%1 (at character %2)</source>
        <translation>%1 (bei Zeichen %2)</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="22"/>
        <source>Calculated column</source>
        <translation>Berechnete Spalte</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="27"/>
        <source>e.g. I</source>
        <translation>z. B. I</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="30"/>
        <source>e.g. v / 1000</source>
        <translation>z. B. v / 1000</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="34"/>
        <source>e.g. A</source>
        <translation>z. B. A</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="35"/>
        <source>&amp;Name</source>
        <translation>&amp;Name</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="36"/>
        <source>&amp;Formula</source>
        <translation>&amp;Formel</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="37"/>
        <source>&amp;Unit</source>
        <translation>&amp;Einheit</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="39"/>
        <source>Signals by their names (temp, light, r, v, ext1 to ext4, out1, out2) in the units they are shown in, t for the time, numbers, + - * / ^, parentheses, and sqrt ln log exp sin cos abs.</source>
        <translation>Signale mit ihren Namen (temp, light, r, v, ext1 bis ext4, out1, out2) in den Einheiten, in denen sie angezeigt werden, t für die Zeit, Zahlen, + - * / ^, Klammern sowie sqrt ln log exp sin cos abs.</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="67"/>
        <source>The column needs a name.</source>
        <translation>Die Spalte braucht einen Namen.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::FileActions</name>
    <message>
        <location filename="../src/file_actions.cpp" line="28"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="29"/>
        <source>&amp;Open session...</source>
        <translation>Sitzung ö&amp;ffnen …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <source>Open session</source>
        <translation>Sitzung öffnen</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <location filename="../src/file_actions.cpp" line="91"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Recorder-Sitzungen (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="34"/>
        <source>&amp;Save session...</source>
        <translation>Sitzung &amp;speichern …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="38"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="46"/>
        <source>Table (CSV)...</source>
        <translation>Tabelle (CSV) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="49"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Tabellenkalkulation (.xlsx) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="50"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Diagramm als Bild (PNG) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="51"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Diagramm als Zeichnung (SVG) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="100"/>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="60"/>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="47"/>
        <source>Table for a spreadsheet with a decimal comma (CSV)...</source>
        <translation>Tabelle für eine Tabellenkalkulation mit Dezimalkomma (CSV)...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="67"/>
        <source>Copy &amp;graph</source>
        <translation>&amp;Diagramm kopieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="68"/>
        <source>Copy &amp;table</source>
        <translation>&amp;Tabelle kopieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="80"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="89"/>
        <source>Save session</source>
        <translation>Sitzung speichern</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="120"/>
        <source>%1 started %2</source>
        <translation>%1 begonnen %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="130"/>
        <location filename="../src/file_actions.cpp" line="135"/>
        <source>There is no run to export.</source>
        <translation>Es gibt keine Messreihe zum Exportieren.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="145"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: aus dem Diagramm konnte kein Bild werden</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="160"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: der Recorder exportiert .csv-, .xlsx-, .png- und .svg-Dateien</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="167"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Eine Sitzung wird gerade gespeichert: speichern Sie erneut, wenn sie fertig ist.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="176"/>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="184"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 ist nicht gespeichert: die Messreihen brauchen mehr als die 2 GiB, die eine Sitzungsdatei fassen kann; exportieren Sie die längsten als .csv oder .xlsx, löschen Sie sie und speichern Sie dann erneut</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="208"/>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="216"/>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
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
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihe gespeichert war. Zurückholen?</numerusform>
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihen gespeichert waren. Zurückholen?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="238"/>
        <source>Save the runs before closing?</source>
        <translation>Messreihen vor dem Schließen speichern?</translation>
    </message>
</context>
<context>
    <name>korva::recorder::Formula</name>
    <message>
        <location filename="../../core/src/formula.cpp" line="32"/>
        <source>A formula may be at most 1000 characters long.</source>
        <translation>Eine Formel darf höchstens 1000 Zeichen lang sein.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="37"/>
        <source>The formula is empty.</source>
        <translation>Die Formel ist leer.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="41"/>
        <source>Write only what follows the = sign: the column&apos;s name has a field of its own.</source>
        <translation>Schreiben Sie nur, was nach dem =-Zeichen steht: Der Name der Spalte hat ein eigenes Feld.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="49"/>
        <source>This closing parenthesis has no opening one.</source>
        <translation>Zu dieser schließenden Klammer fehlt die öffnende.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="53"/>
        <source>An operator (+ - * / ^) is expected here.</source>
        <translation>Hier wird ein Rechenzeichen (+ - * / ^) erwartet.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="80"/>
        <source>The formula is nested too deeply.</source>
        <translation>Die Formel ist zu tief verschachtelt.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="143"/>
        <source>The formula ends where a number, a signal or a parenthesis is expected.</source>
        <translation>Die Formel endet, wo eine Zahl, ein Signal oder eine Klammer erwartet wird.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="159"/>
        <source>A number, a signal or an opening parenthesis is expected here.</source>
        <translation>Hier wird eine Zahl, ein Signal oder eine öffnende Klammer erwartet.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="166"/>
        <source>This character cannot be in a formula.</source>
        <translation>Dieses Zeichen darf in einer Formel nicht vorkommen.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="174"/>
        <source>A closing parenthesis or an operator is expected here.</source>
        <translation>Hier wird eine schließende Klammer oder ein Rechenzeichen erwartet.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="178"/>
        <source>This parenthesis is never closed.</source>
        <translation>Diese Klammer wird nie geschlossen.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="206"/>
        <source>This number&apos;s exponent has no digits.</source>
        <translation>Der Exponent dieser Zahl hat keine Ziffern.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="217"/>
        <source>This number is too large.</source>
        <translation>Diese Zahl ist zu groß.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="220"/>
        <source>This number cannot be read.</source>
        <translation>Diese Zahl kann nicht gelesen werden.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="240"/>
        <source>A function needs its argument in parentheses, as in sqrt(v).</source>
        <translation>Eine Funktion braucht ihr Argument in Klammern, wie in sqrt(v).</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="255"/>
        <source>This name is no signal, function or constant the recorder knows.</source>
        <translation>Dieser Name ist kein Signal, keine Funktion und keine Konstante, die der Recorder kennt.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::InputsPanel</name>
    <message>
        <location filename="../src/inputs_panel.cpp" line="18"/>
        <source>Inputs</source>
        <translation>Eingänge</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="29"/>
        <source>counts</source>
        <translation>Zählwerte</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="30"/>
        <source>volts</source>
        <translation>Volt</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="31"/>
        <source>ohms</source>
        <translation>Ohm</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="32"/>
        <location filename="../src/inputs_panel.cpp" line="75"/>
        <source>calibrated...</source>
        <translation>kalibriert …</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="138"/>
        <source>Calibrate %1</source>
        <translation>%1 kalibrieren</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="149"/>
        <source>What is measured</source>
        <translation>Was gemessen wird</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="150"/>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="151"/>
        <source>First point: count</source>
        <translation>Erster Punkt: Zählwert</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="152"/>
        <source>First point: value</source>
        <translation>Erster Punkt: Wert</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="153"/>
        <source>Second point: count</source>
        <translation>Zweiter Punkt: Zählwert</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="154"/>
        <source>Second point: value</source>
        <translation>Zweiter Punkt: Wert</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ModePanel</name>
    <message>
        <location filename="../src/mode_panel.cpp" line="11"/>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Time graph</source>
        <translation>Zeitdiagramm</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>XY graph and sweep</source>
        <translation>XY-Diagramm und Durchlauf</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Triggered capture</source>
        <translation>Getriggerte Aufnahme</translation>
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
        <translation>Messwerte pro Sekunde: 0,0003 ist etwa einer pro Stunde</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="27"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Im Takt des Busses (Eingänge eines Chips)</translation>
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
        <translation>bis Stopp</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="34"/>
        <source>all</source>
        <translation>alles</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="35"/>
        <location filename="../src/mode_panel.cpp" line="100"/>
        <source>Rate</source>
        <translation>Rate</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="37"/>
        <source>Length</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="38"/>
        <source>Show the last</source>
        <translation>Zeige die letzten</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="63"/>
        <source>Across (x)</source>
        <translation>Waagrecht (x)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="64"/>
        <source>Up (y)</source>
        <translation>Senkrecht (y)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="65"/>
        <source>Sweep</source>
        <translation>Durchlauf</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="66"/>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="67"/>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="68"/>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="69"/>
        <source>Settle</source>
        <translation>Einschwingzeit</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>rising</source>
        <translation>steigend</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>falling</source>
        <translation>fallend</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="90"/>
        <source>the bus&apos;s pace</source>
        <translation>Takt des Busses</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="94"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="95"/>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="96"/>
        <source>Level</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="97"/>
        <source>Edge</source>
        <translation>Flanke</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="98"/>
        <source>Before the trigger</source>
        <translation>Vor dem Trigger</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="99"/>
        <source>Samples</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="101"/>
        <source>Give up after</source>
        <translation>Aufgeben nach</translation>
    </message>
</context>
<context>
    <name>korva::recorder::OutputsPanel</name>
    <message>
        <location filename="../src/outputs_panel.cpp" line="13"/>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="40"/>
        <source>At the start, step</source>
        <translation>Zu Beginn springen</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="49"/>
        <source>to</source>
        <translation>auf</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="478"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>Das Diagramm zeigt die letzten %1 von %2 Kurven: nehmen Sie Häkchen bei Messreihen weg, um zu wählen, welche.</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="24"/>
        <source>temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="25"/>
        <source>light</source>
        <translation>Licht</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="26"/>
        <source>resistance</source>
        <translation>Widerstand</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="27"/>
        <source>voltage</source>
        <translation>Spannung</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="28"/>
        <source>external 1</source>
        <translation>extern 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="29"/>
        <source>external 2</source>
        <translation>extern 2</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="30"/>
        <source>external 3</source>
        <translation>extern 3</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="31"/>
        <source>external 4</source>
        <translation>extern 4</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="32"/>
        <source>output 1</source>
        <translation>Ausgang 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="33"/>
        <source>output 2</source>
        <translation>Ausgang 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="52"/>
        <location filename="../src/window.cpp" line="423"/>
        <source>&amp;Record</source>
        <translation>&amp;Aufnehmen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="152"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="153"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, Wert = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="167"/>
        <source>Selected %1 to %2</source>
        <translation>Ausgewählt: %1 bis %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="168"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Kein Bereich ausgewählt: die Auswertung nimmt die ganze Messreihe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="185"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="186"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;Projector mode</source>
        <translation>&amp;Beamer-Modus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <source>The &amp;time graph</source>
        <translation>Das &amp;Zeitdiagramm</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="195"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>Das &amp;XY-Diagramm und Durchläufe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="196"/>
        <source>The t&amp;riggered capture</source>
        <translation>Die &amp;getriggerte Aufnahme</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="46"/>
        <source>counts</source>
        <translation>Zählwerte</translation>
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
        <translation>Kreuzen Sie mindestens einen Eingang zum Aufnehmen an.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="346"/>
        <source>Run %1</source>
        <translation>Messreihe %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="228"/>
        <source>This run has no journal: %1</source>
        <translation>Diese Messreihe hat kein Journal: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="286"/>
        <source>Export the selected rows</source>
        <translation>Die ausgewählten Zeilen exportieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="291"/>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="350"/>
        <location filename="../src/window.cpp" line="380"/>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="360"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Kreuzen Sie mindestens einen Eingang an, der bei jedem Schritt gelesen wird.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="376"/>
        <source>Sweep %1</source>
        <translation>Durchlauf %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="229"/>
        <source>The journal stopped: %1</source>
        <translation>Das Journal ist ausgefallen: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="407"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 Messwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="408"/>
        <source>, %1 missed</source>
        <translation>, %1 verpasst</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="409"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; ein Wandler hat nicht geantwortet: seine Werte sind keine Messdaten</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="93"/>
        <location filename="../src/window.cpp" line="510"/>
        <source>time (s)</source>
        <translation>Zeit (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="550"/>
        <source>Korvalab Recorder help</source>
        <translation>Hilfe zum Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Nimmt die Eingänge der Korvalab-Platine auf, zeigt sie als Diagramm und wertet sie aus.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="15"/>
        <location filename="../src/window_lesson.cpp" line="40"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="21"/>
        <source>Point &amp;markers</source>
        <translation>Punkt&amp;markierungen</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="26"/>
        <source>&amp;Analysis</source>
        <translation>A&amp;nalyse</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="27"/>
        <source>&amp;Calculated column...</source>
        <translation>&amp;Berechnete Spalte...</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="30"/>
        <source>&amp;Annotate a point</source>
        <translation>Punkt &amp;beschriften</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>&amp;Remove calculated column</source>
        <translation>Berechnete Spalte ent&amp;fernen</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Remove a&amp;nnotation</source>
        <translation>&amp;Notiz entfernen</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Removed the column %1</source>
        <translation>Spalte %1 entfernt</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="42"/>
        <source>&amp;Undo deleting “%1”</source>
        <translation>Löschen von „%1“ &amp;rückgängig machen</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="44"/>
        <source>&amp;Undo renaming “%1”</source>
        <translation>Umbenennen von „%1“ &amp;rückgängig machen</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="53"/>
        <source>Given back: %1</source>
        <translation>Zurückgeholt: %1</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="72"/>
        <source>The column needs a name.</source>
        <translation>Die Spalte braucht einen Namen.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="92"/>
        <source>Click the point to annotate on the graph.</source>
        <translation>Klicken Sie im Diagramm den Punkt an, den Sie beschriften möchten.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="108"/>
        <source>Annotation</source>
        <translation>Beschriftung</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="109"/>
        <source>The note at %1 = %2:</source>
        <translation>Die Notiz bei %1 = %2:</translation>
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
        <translation>Ausgewählte Zeilen &amp;kopieren</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="272"/>
        <source>&amp;Export the selected rows...</source>
        <translation>Ausgewählte Zeilen &amp;exportieren...</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RunsPanel</name>
    <message>
        <location filename="../src/runs_panel.cpp" line="12"/>
        <source>Runs</source>
        <translation>Messreihen</translation>
    </message>
    <message>
        <location filename="../src/runs_panel.cpp" line="18"/>
        <source>&amp;Delete run</source>
        <translation>Messreihe &amp;löschen</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareDialog</name>
    <message>
        <location filename="../src/class_share.cpp" line="222"/>
        <source>Share with the class</source>
        <translation>Mit der Klasse teilen</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Broker (host[:port]):</source>
        <translation>&amp;Broker (Host[:Port]):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Class:</source>
        <translation>&amp;Klasse:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>This PC&apos;s &amp;name:</source>
        <translation>&amp;Name dieses PCs:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>&amp;Password file:</source>
        <translation>&amp;Passwortdatei:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="227"/>
        <source>TLS &amp;authority (CA file):</source>
        <translation>TLS-&amp;Zertifizierungsstelle (CA-Datei):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="235"/>
        <source>none: no TLS</source>
        <translation>keine: kein TLS</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="242"/>
        <source>Set by the lab&apos;s class setting</source>
        <translation>Von der Klasseneinstellung des Labors vorgegeben</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareSwitch</name>
    <message>
        <location filename="../src/class_share.cpp" line="279"/>
        <source>&amp;Share with the class</source>
        <translation>Mit der Klasse &amp;teilen</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="280"/>
        <source>Where...</source>
        <translation>Wohin...</translation>
    </message>
</context>
</TS>
