<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>korva::recorder::AnalysisPanel</name>
    <message>
        <location filename="../src/analysis_panel.cpp" line="49"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Auswertung der gewählten Messreihe (im Diagramm ziehen, um einen Bereich zu wählen)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="57"/>
        <source>Of</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="59"/>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="60"/>
        <source>Fit a line</source>
        <translation>Gerade anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="61"/>
        <source>Fit an exponential</source>
        <translation>Exponentialfunktion anpassen</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="92"/>
        <source>No samples of that signal in the range.</source>
        <translation>Keine Messwerte dieses Signals im Bereich.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="95"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, Minimum %3, Maximum %4, Mittelwert %5, Standardabweichung %6</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="116"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Eine Gerade braucht zwei oder mehr Punkte an verschiedenen Stellen.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="121"/>
        <source>line fit</source>
        <translation>Ausgleichsgerade</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="122"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: Steigung %2, Achsenabschnitt %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="127"/>
        <source>No exponential fits these samples.</source>
        <translation>Keine Exponentialfunktion passt zu diesen Messwerten.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="137"/>
        <source>exponential fit</source>
        <translation>angepasste Exponentialfunktion</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="138"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: Zeitkonstante %2 s, gegen %3, R² = %4</translation>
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
        <location filename="../src/class_share.cpp" line="179"/>
        <source>starting</source>
        <translation>wird gestartet</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="180"/>
        <source>waiting for the broker (%1)</source>
        <translation>wartet auf den Broker (%1)</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="181"/>
        <source>connected: %1 on %2</source>
        <translation>verbunden: %1 auf %2</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="182"/>
        <source>korvalab share is sharing this PC: the runs go to it</source>
        <translation>korvalab share teilt diesen PC: die Messungen gehen an ihn</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="183"/>
        <source>cannot share: %1</source>
        <translation>kann nicht teilen: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="185"/>
        <source>; runs waiting: %1</source>
        <translation>; wartende Messungen: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="193"/>
        <source>not shared</source>
        <translation>nicht geteilt</translation>
    </message>
</context>
<context>
    <name>korva::recorder::FileActions</name>
    <message>
        <location filename="../src/file_actions.cpp" line="29"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="30"/>
        <source>&amp;Open session...</source>
        <translation>Sitzung ö&amp;ffnen …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="32"/>
        <source>Open session</source>
        <translation>Sitzung öffnen</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="32"/>
        <location filename="../src/file_actions.cpp" line="92"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Recorder-Sitzungen (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="35"/>
        <source>&amp;Save session...</source>
        <translation>Sitzung &amp;speichern …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="39"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="47"/>
        <source>Table (CSV)...</source>
        <translation>Tabelle (CSV) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="50"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Tabellenkalkulation (.xlsx) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="51"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Diagramm als Bild (PNG) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="52"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Diagramm als Zeichnung (SVG) …</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="101"/>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="61"/>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="48"/>
        <source>Table for a spreadsheet with a decimal comma (CSV)...</source>
        <translation>Tabelle für eine Tabellenkalkulation mit Dezimalkomma (CSV)...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="68"/>
        <source>Copy &amp;graph</source>
        <translation>&amp;Diagramm kopieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="69"/>
        <source>Copy &amp;table</source>
        <translation>&amp;Tabelle kopieren</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="81"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="90"/>
        <source>Save session</source>
        <translation>Sitzung speichern</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="121"/>
        <source>%1 started %2</source>
        <translation>%1 begonnen %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="131"/>
        <location filename="../src/file_actions.cpp" line="136"/>
        <source>There is no run to export.</source>
        <translation>Es gibt keine Messreihe zum Exportieren.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="146"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: aus dem Diagramm konnte kein Bild werden</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="161"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: der Recorder exportiert .csv-, .xlsx-, .png- und .svg-Dateien</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="168"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Eine Sitzung wird gerade gespeichert: speichern Sie erneut, wenn sie fertig ist.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="177"/>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="185"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 ist nicht gespeichert: die Messreihen brauchen mehr als die 2 GiB, die eine Sitzungsdatei fassen kann; exportieren Sie die längsten als .csv oder .xlsx, löschen Sie sie und speichern Sie dann erneut</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="209"/>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="224"/>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="237"/>
        <location filename="../src/file_actions.cpp" line="246"/>
        <source>Korvalab Recorder</source>
        <translation>Korvalab Recorder</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/file_actions.cpp" line="238"/>
        <source>The recorder ended last time before %n run(s) were saved. Take them back?</source>
        <translation>
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihe gespeichert war. Zurückholen?</numerusform>
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihen gespeichert waren. Zurückholen?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="246"/>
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
        <location filename="../src/mode_panel.cpp" line="84"/>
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
        <location filename="../src/mode_panel.cpp" line="59"/>
        <location filename="../src/mode_panel.cpp" line="87"/>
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
        <location filename="../src/mode_panel.cpp" line="94"/>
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
        <location filename="../src/mode_panel.cpp" line="60"/>
        <source>Across (x)</source>
        <translation>Waagrecht (x)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="61"/>
        <source>Up (y)</source>
        <translation>Senkrecht (y)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="62"/>
        <source>Sweep</source>
        <translation>Durchlauf</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="63"/>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="64"/>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="65"/>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="66"/>
        <source>Settle</source>
        <translation>Einschwingzeit</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="77"/>
        <source>rising</source>
        <translation>steigend</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="77"/>
        <source>falling</source>
        <translation>fallend</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="85"/>
        <source>the bus&apos;s pace</source>
        <translation>Takt des Busses</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="88"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="89"/>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="90"/>
        <source>Level</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="91"/>
        <source>Edge</source>
        <translation>Flanke</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="92"/>
        <source>Before the trigger</source>
        <translation>Vor dem Trigger</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="93"/>
        <source>Samples</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="95"/>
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
        <location filename="../src/window.cpp" line="390"/>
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
        <location filename="../src/window.cpp" line="47"/>
        <location filename="../src/window.cpp" line="338"/>
        <source>&amp;Record</source>
        <translation>&amp;Aufnehmen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="122"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="123"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, Wert = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="127"/>
        <source>Selected %1 to %2</source>
        <translation>Ausgewählt: %1 bis %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="128"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Kein Bereich ausgewählt: die Auswertung nimmt die ganze Messreihe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="141"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="142"/>
        <source>&amp;Projector mode</source>
        <translation>&amp;Beamer-Modus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="147"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="148"/>
        <source>The &amp;time graph</source>
        <translation>Das &amp;Zeitdiagramm</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="149"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>Das &amp;XY-Diagramm und Durchläufe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="150"/>
        <source>The t&amp;riggered capture</source>
        <translation>Die &amp;getriggerte Aufnahme</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="46"/>
        <source>counts</source>
        <translation>Zählwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="181"/>
        <location filename="../src/window.cpp" line="237"/>
        <source>Korvalab Recorder</source>
        <translation>Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="250"/>
        <source>Tick at least one input to record.</source>
        <translation>Kreuzen Sie mindestens einen Eingang zum Aufnehmen an.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="261"/>
        <source>Run %1</source>
        <translation>Messreihe %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="176"/>
        <source>This run has no journal: %1</source>
        <translation>Diese Messreihe hat kein Journal: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="265"/>
        <location filename="../src/window.cpp" line="295"/>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="275"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Kreuzen Sie mindestens einen Eingang an, der bei jedem Schritt gelesen wird.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="291"/>
        <source>Sweep %1</source>
        <translation>Durchlauf %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="177"/>
        <source>The journal stopped: %1</source>
        <translation>Das Journal ist ausgefallen: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="322"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 Messwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="323"/>
        <source>, %1 missed</source>
        <translation>, %1 verpasst</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="324"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; ein Wandler hat nicht geantwortet: seine Werte sind keine Messdaten</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="416"/>
        <source>time (s)</source>
        <translation>Zeit (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="440"/>
        <source>Korvalab Recorder help</source>
        <translation>Hilfe zum Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Nimmt die Eingänge der Korvalab-Platine auf, zeigt sie als Diagramm und wertet sie aus.</translation>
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
        <location filename="../src/class_share.cpp" line="207"/>
        <source>Share with the class</source>
        <translation>Mit der Klasse teilen</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="210"/>
        <source>&amp;Broker (host[:port]):</source>
        <translation>&amp;Broker (Host[:Port]):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="210"/>
        <source>&amp;Class:</source>
        <translation>&amp;Klasse:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="211"/>
        <source>This PC&apos;s &amp;name:</source>
        <translation>&amp;Name dieses PCs:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="211"/>
        <source>&amp;Password file:</source>
        <translation>&amp;Passwortdatei:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="212"/>
        <source>TLS &amp;authority (CA file):</source>
        <translation>TLS-&amp;Zertifizierungsstelle (CA-Datei):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="220"/>
        <source>none: no TLS</source>
        <translation>keine: kein TLS</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="227"/>
        <source>Set by the lab&apos;s class setting</source>
        <translation>Von der Klasseneinstellung des Labors vorgegeben</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareSwitch</name>
    <message>
        <location filename="../src/class_share.cpp" line="264"/>
        <source>&amp;Share with the class</source>
        <translation>Mit der Klasse &amp;teilen</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="265"/>
        <source>Where...</source>
        <translation>Wohin...</translation>
    </message>
</context>
</TS>
