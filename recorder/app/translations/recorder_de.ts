<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="912"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>Das Diagramm zeigt die letzten %1 von %2 Kurven: nehmen Sie Häkchen bei Messreihen weg, um zu wählen, welche.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1100"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Eine Sitzung wird gerade gespeichert: speichern Sie erneut, wenn sie fertig ist.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1109"/>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1117"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 ist nicht gespeichert: die Messreihen brauchen mehr als die 2 GiB, die eine Sitzungsdatei fassen kann; exportieren Sie die längsten als .csv oder .xlsx, löschen Sie sie und speichern Sie dann erneut</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="69"/>
        <source>temperature</source>
        <translation>Temperatur</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="70"/>
        <source>light</source>
        <translation>Licht</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="71"/>
        <source>resistance</source>
        <translation>Widerstand</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="72"/>
        <source>voltage</source>
        <translation>Spannung</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="73"/>
        <source>external 1</source>
        <translation>extern 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="74"/>
        <source>external 2</source>
        <translation>extern 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="75"/>
        <source>external 3</source>
        <translation>extern 3</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="76"/>
        <source>external 4</source>
        <translation>extern 4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="77"/>
        <source>output 1</source>
        <translation>Ausgang 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="78"/>
        <source>output 2</source>
        <translation>Ausgang 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="129"/>
        <location filename="../src/window.cpp" line="844"/>
        <source>&amp;Record</source>
        <translation>&amp;Aufnehmen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="164"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="165"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, Wert = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="169"/>
        <source>Selected %1 to %2</source>
        <translation>Ausgewählt: %1 bis %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="170"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Kein Bereich ausgewählt: die Auswertung nimmt die ganze Messreihe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="188"/>
        <source>&amp;Open session...</source>
        <translation>Sitzung ö&amp;ffnen …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <source>Open session</source>
        <translation>Sitzung öffnen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <location filename="../src/window.cpp" line="196"/>
        <location filename="../src/window.cpp" line="1185"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Recorder-Sitzungen (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Save session...</source>
        <translation>Sitzung &amp;speichern …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <location filename="../src/window.cpp" line="1183"/>
        <source>Save session</source>
        <translation>Sitzung speichern</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="199"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="203"/>
        <source>Table (CSV)...</source>
        <translation>Tabelle (CSV) …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="204"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Tabellenkalkulation (.xlsx) …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="205"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Diagramm als Bild (PNG) …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="206"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Diagramm als Zeichnung (SVG) …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="210"/>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="214"/>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="220"/>
        <source>Copy &amp;graph</source>
        <translation>&amp;Diagramm kopieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="221"/>
        <source>Copy &amp;table</source>
        <translation>&amp;Tabelle kopieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="233"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="235"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="236"/>
        <source>&amp;Projector mode</source>
        <translation>&amp;Beamer-Modus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="241"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="242"/>
        <source>The &amp;time graph</source>
        <translation>Das &amp;Zeitdiagramm</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="243"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>Das &amp;XY-Diagramm und Durchläufe</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="244"/>
        <source>The t&amp;riggered capture</source>
        <translation>Die &amp;getriggerte Aufnahme</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="252"/>
        <source>Inputs</source>
        <translation>Eingänge</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="263"/>
        <location filename="../src/window.cpp" line="885"/>
        <source>counts</source>
        <translation>Zählwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="264"/>
        <source>volts</source>
        <translation>Volt</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="265"/>
        <source>ohms</source>
        <translation>Ohm</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="266"/>
        <location filename="../src/window.cpp" line="551"/>
        <source>calibrated...</source>
        <translation>kalibriert …</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="290"/>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Time graph</source>
        <translation>Zeitdiagramm</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>XY graph and sweep</source>
        <translation>XY-Diagramm und Durchlauf</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Triggered capture</source>
        <translation>Getriggerte Aufnahme</translation>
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
        <translation>Messwerte pro Sekunde: 0,0003 ist etwa einer pro Stunde</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="306"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Im Takt des Busses (Eingänge eines Chips)</translation>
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
        <translation>bis Stopp</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="313"/>
        <source>all</source>
        <translation>alles</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="314"/>
        <location filename="../src/window.cpp" line="373"/>
        <source>Rate</source>
        <translation>Rate</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="316"/>
        <source>Length</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="317"/>
        <source>Show the last</source>
        <translation>Zeige die letzten</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="339"/>
        <source>Across (x)</source>
        <translation>Waagrecht (x)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="340"/>
        <source>Up (y)</source>
        <translation>Senkrecht (y)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="341"/>
        <source>Sweep</source>
        <translation>Durchlauf</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="342"/>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="343"/>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="344"/>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="345"/>
        <source>Settle</source>
        <translation>Einschwingzeit</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>rising</source>
        <translation>steigend</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>falling</source>
        <translation>fallend</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="364"/>
        <source>the bus&apos;s pace</source>
        <translation>Takt des Busses</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="367"/>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="368"/>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="369"/>
        <source>Level</source>
        <translation>Schwelle</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="370"/>
        <source>Edge</source>
        <translation>Flanke</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="371"/>
        <source>Before the trigger</source>
        <translation>Vor dem Trigger</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="372"/>
        <source>Samples</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="374"/>
        <source>Give up after</source>
        <translation>Aufgeben nach</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="393"/>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="418"/>
        <source>At the start, step</source>
        <translation>Zu Beginn springen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="427"/>
        <source>to</source>
        <translation>auf</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="434"/>
        <source>Runs</source>
        <translation>Messreihen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="440"/>
        <source>&amp;Delete run</source>
        <translation>Messreihe &amp;löschen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="460"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Auswertung der gewählten Messreihe (im Diagramm ziehen, um einen Bereich zu wählen)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="466"/>
        <source>Of</source>
        <translation>Von</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="468"/>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="469"/>
        <source>Fit a line</source>
        <translation>Gerade anpassen</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="470"/>
        <source>Fit an exponential</source>
        <translation>Exponentialfunktion anpassen</translation>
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
        <translation>%1 kalibrieren</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="619"/>
        <source>What is measured</source>
        <translation>Was gemessen wird</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="620"/>
        <source>Unit</source>
        <translation>Einheit</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="621"/>
        <source>First point: count</source>
        <translation>Erster Punkt: Zählwert</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="622"/>
        <source>First point: value</source>
        <translation>Erster Punkt: Wert</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="623"/>
        <source>Second point: count</source>
        <translation>Zweiter Punkt: Zählwert</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="624"/>
        <source>Second point: value</source>
        <translation>Zweiter Punkt: Wert</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="690"/>
        <source>Tick at least one input to record.</source>
        <translation>Kreuzen Sie mindestens einen Eingang zum Aufnehmen an.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="703"/>
        <source>Run %1</source>
        <translation>Messreihe %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="514"/>
        <source>This run has no journal: %1</source>
        <translation>Diese Messreihe hat kein Journal: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="707"/>
        <location filename="../src/window.cpp" line="745"/>
        <source>&amp;Stop</source>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="721"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Kreuzen Sie mindestens einen Eingang an, der bei jedem Schritt gelesen wird.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="741"/>
        <source>Sweep %1</source>
        <translation>Durchlauf %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="515"/>
        <source>The journal stopped: %1</source>
        <translation>Das Journal ist ausgefallen: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="828"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 Messwerte</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="829"/>
        <source>, %1 missed</source>
        <translation>, %1 verpasst</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="830"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; ein Wandler hat nicht geantwortet: seine Werte sind keine Messdaten</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="951"/>
        <source>time (s)</source>
        <translation>Zeit (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1013"/>
        <source>No samples of that signal in the range.</source>
        <translation>Keine Messwerte dieses Signals im Bereich.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1016"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, Minimum %3, Maximum %4, Mittelwert %5, Standardabweichung %6</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1029"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Eine Gerade braucht zwei oder mehr Punkte an verschiedenen Stellen.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1034"/>
        <source>line fit</source>
        <translation>Ausgleichsgerade</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1035"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: Steigung %2, Achsenabschnitt %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1047"/>
        <source>No exponential fits these samples.</source>
        <translation>Keine Exponentialfunktion passt zu diesen Messwerten.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1057"/>
        <source>exponential fit</source>
        <translation>angepasste Exponentialfunktion</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1058"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: Zeitkonstante %2 s, gegen %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1069"/>
        <location filename="../src/window.cpp" line="1074"/>
        <source>There is no run to export.</source>
        <translation>Es gibt keine Messreihe zum Exportieren.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1093"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: der Recorder exportiert .csv-, .xlsx-, .png- und .svg-Dateien</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1079"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: aus dem Diagramm konnte kein Bild werden</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1142"/>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1157"/>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/window.cpp" line="1171"/>
        <source>The recorder ended last time before %n run(s) were saved. Take them back?</source>
        <translation>
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihe gespeichert war. Zurückholen?</numerusform>
            <numerusform>Der Recorder wurde zuletzt beendet, bevor %n Messreihen gespeichert waren. Zurückholen?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1179"/>
        <source>Save the runs before closing?</source>
        <translation>Messreihen vor dem Schließen speichern?</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1215"/>
        <source>Korvalab Recorder help</source>
        <translation>Hilfe zum Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Nimmt die Eingänge der Korvalab-Platine auf, zeigt sie als Diagramm und wertet sie aus.</translation>
    </message>
</context>
</TS>
