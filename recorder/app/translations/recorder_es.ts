<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>korva::recorder::Calibration</name>
    <message>
        <location filename="../../core/src/quantity.cpp" line="28"/>
        <source>Every count and value of a calibration must be a number.</source>
        <translation>Cada cuenta y valor de una calibración debe ser un número.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="33"/>
        <source>The two points of a calibration need two different counts.</source>
        <translation>Los dos puntos de una calibración necesitan dos cuentas distintas.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="36"/>
        <source>A calibration needs a unit.</source>
        <translation>Una calibración necesita una unidad.</translation>
    </message>
    <message>
        <location filename="../../core/src/quantity.cpp" line="41"/>
        <source>A calibration&apos;s values from count 0 to 255 must be numbers: these points give values too large.</source>
        <translation>Los valores de una calibración de la cuenta 0 a 255 deben ser números: estos puntos dan valores demasiado grandes.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="912"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>El gráfico muestra las últimas %1 de %2 curvas: desmarque series para elegir cuáles.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1100"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Se está guardando una sesión: guarde de nuevo cuando termine.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1109"/>
        <source>Saving %1...</source>
        <translation>Guardando %1...</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1117"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 no se ha guardado: sus series ocupan más de los 2 GiB que puede contener un archivo de sesión; exporte las más largas a .csv o .xlsx y bórrelas, luego guarde de nuevo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="69"/>
        <source>temperature</source>
        <translation>temperatura</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="70"/>
        <source>light</source>
        <translation>luz</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="71"/>
        <source>resistance</source>
        <translation>resistencia</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="72"/>
        <source>voltage</source>
        <translation>tensión</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="73"/>
        <source>external 1</source>
        <translation>externa 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="74"/>
        <source>external 2</source>
        <translation>externa 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="75"/>
        <source>external 3</source>
        <translation>externa 3</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="76"/>
        <source>external 4</source>
        <translation>externa 4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="77"/>
        <source>output 1</source>
        <translation>salida 1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="78"/>
        <source>output 2</source>
        <translation>salida 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="129"/>
        <location filename="../src/window.cpp" line="844"/>
        <source>&amp;Record</source>
        <translation>&amp;Grabar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="164"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="165"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, valor = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="169"/>
        <source>Selected %1 to %2</source>
        <translation>Seleccionado: %1 a %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="170"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Ningún intervalo elegido: el análisis toma toda la serie</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="188"/>
        <source>&amp;Open session...</source>
        <translation>&amp;Abrir sesión…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <source>Open session</source>
        <translation>Abrir sesión</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="190"/>
        <location filename="../src/window.cpp" line="196"/>
        <location filename="../src/window.cpp" line="1185"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Sesiones del registrador (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Save session...</source>
        <translation>&amp;Guardar sesión…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <location filename="../src/window.cpp" line="1183"/>
        <source>Save session</source>
        <translation>Guardar sesión</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="199"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="203"/>
        <source>Table (CSV)...</source>
        <translation>Tabla (CSV)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="204"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Hoja de cálculo (.xlsx)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="205"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Gráfico como imagen (PNG)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="206"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Gráfico como dibujo (SVG)…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="210"/>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="214"/>
        <source>Exported to %1</source>
        <translation>Exportado a %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="220"/>
        <source>Copy &amp;graph</source>
        <translation>Copiar el &amp;gráfico</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="221"/>
        <source>Copy &amp;table</source>
        <translation>Copiar la &amp;tabla</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="233"/>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="235"/>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="236"/>
        <source>&amp;Projector mode</source>
        <translation>Modo &amp;proyector</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="241"/>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="242"/>
        <source>The &amp;time graph</source>
        <translation>El gráfico en el &amp;tiempo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="243"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>El gráfico &amp;XY y los barridos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="244"/>
        <source>The t&amp;riggered capture</source>
        <translation>La captura &amp;disparada</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="252"/>
        <source>Inputs</source>
        <translation>Entradas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="263"/>
        <location filename="../src/window.cpp" line="885"/>
        <source>counts</source>
        <translation>cuentas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="264"/>
        <source>volts</source>
        <translation>voltios</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="265"/>
        <source>ohms</source>
        <translation>ohmios</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="266"/>
        <location filename="../src/window.cpp" line="551"/>
        <source>calibrated...</source>
        <translation>calibrado…</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="290"/>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Time graph</source>
        <translation>Gráfico en el tiempo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>XY graph and sweep</source>
        <translation>Gráfico XY y barrido</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="294"/>
        <source>Triggered capture</source>
        <translation>Captura disparada</translation>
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
        <translation>Muestras por segundo: 0,0003 es una por hora, más o menos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="306"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Al ritmo del bus (entradas de un solo chip)</translation>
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
        <translation>hasta Parar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="313"/>
        <source>all</source>
        <translation>todo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="314"/>
        <location filename="../src/window.cpp" line="373"/>
        <source>Rate</source>
        <translation>Frecuencia</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="316"/>
        <source>Length</source>
        <translation>Duración</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="317"/>
        <source>Show the last</source>
        <translation>Mostrar los últimos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="339"/>
        <source>Across (x)</source>
        <translation>Horizontal (x)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="340"/>
        <source>Up (y)</source>
        <translation>Vertical (y)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="341"/>
        <source>Sweep</source>
        <translation>Barrido</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="342"/>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="343"/>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="344"/>
        <source>Step</source>
        <translation>Paso</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="345"/>
        <source>Settle</source>
        <translation>Espera</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>rising</source>
        <translation>subida</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="356"/>
        <source>falling</source>
        <translation>bajada</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="364"/>
        <source>the bus&apos;s pace</source>
        <translation>ritmo del bus</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="367"/>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="368"/>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="369"/>
        <source>Level</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="370"/>
        <source>Edge</source>
        <translation>Flanco</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="371"/>
        <source>Before the trigger</source>
        <translation>Antes del disparo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="372"/>
        <source>Samples</source>
        <translation>Muestras</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="374"/>
        <source>Give up after</source>
        <translation>Abandonar tras</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="393"/>
        <source>Outputs</source>
        <translation>Salidas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="418"/>
        <source>At the start, step</source>
        <translation>Al empezar, poner</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="427"/>
        <source>to</source>
        <translation>a</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="434"/>
        <source>Runs</source>
        <translation>Series</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="440"/>
        <source>&amp;Delete run</source>
        <translation>&amp;Borrar la serie</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="460"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Análisis de la serie elegida (arrastre en el gráfico para elegir un intervalo)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="466"/>
        <source>Of</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="468"/>
        <source>Statistics</source>
        <translation>Estadística</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="469"/>
        <source>Fit a line</source>
        <translation>Ajustar una recta</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="470"/>
        <source>Fit an exponential</source>
        <translation>Ajustar una exponencial</translation>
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
        <translation>Calibrar %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="619"/>
        <source>What is measured</source>
        <translation>Qué se mide</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="620"/>
        <source>Unit</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="621"/>
        <source>First point: count</source>
        <translation>Primer punto: cuenta</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="622"/>
        <source>First point: value</source>
        <translation>Primer punto: valor</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="623"/>
        <source>Second point: count</source>
        <translation>Segundo punto: cuenta</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="624"/>
        <source>Second point: value</source>
        <translation>Segundo punto: valor</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="690"/>
        <source>Tick at least one input to record.</source>
        <translation>Marque al menos una entrada para grabar.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="703"/>
        <source>Run %1</source>
        <translation>Serie %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="514"/>
        <source>This run has no journal: %1</source>
        <translation>Esta serie no tiene diario: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="707"/>
        <location filename="../src/window.cpp" line="745"/>
        <source>&amp;Stop</source>
        <translation>&amp;Parar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="721"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Marque al menos una entrada para leer en cada paso del barrido.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="741"/>
        <source>Sweep %1</source>
        <translation>Barrido %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="515"/>
        <source>The journal stopped: %1</source>
        <translation>El diario se detuvo: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="828"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 muestras</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="829"/>
        <source>, %1 missed</source>
        <translation>, %1 perdidas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="830"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; un convertidor no respondió: sus lecturas no son datos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="951"/>
        <source>time (s)</source>
        <translation>tiempo (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1013"/>
        <source>No samples of that signal in the range.</source>
        <translation>No hay muestras de esa señal en el intervalo.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1016"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, mín %3, máx %4, media %5, desviación típica %6</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1029"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Una recta necesita dos o más puntos en lugares distintos.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1034"/>
        <source>line fit</source>
        <translation>recta ajustada</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1035"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: pendiente %2, ordenada en el origen %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1047"/>
        <source>No exponential fits these samples.</source>
        <translation>Ninguna exponencial se ajusta a estas muestras.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1057"/>
        <source>exponential fit</source>
        <translation>exponencial ajustada</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1058"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: constante de tiempo %2 s, hacia %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1069"/>
        <location filename="../src/window.cpp" line="1074"/>
        <source>There is no run to export.</source>
        <translation>No hay ninguna serie que exportar.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1093"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: el registrador exporta archivos .csv, .xlsx, .png y .svg</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1079"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: no se pudo hacer una imagen del gráfico</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1142"/>
        <source>Saved %1</source>
        <translation>%1 guardado</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1157"/>
        <source>%1 cannot be opened: %2</source>
        <translation>No se puede abrir %1: %2</translation>
    </message>
    <message numerus="yes">
        <location filename="../src/window.cpp" line="1171"/>
        <source>The recorder ended last time before %n run(s) were saved. Take them back?</source>
        <translation>
            <numerusform>El registrador terminó la última vez antes de guardar %n serie. ¿Recuperarla?</numerusform>
            <numerusform>El registrador terminó la última vez antes de guardar %n series. ¿Recuperarlas?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1179"/>
        <source>Save the runs before closing?</source>
        <translation>¿Guardar las series antes de cerrar?</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="1215"/>
        <source>Korvalab Recorder help</source>
        <translation>Ayuda de Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Graba, representa y analiza las entradas de la placa Korvalab.</translation>
    </message>
</context>
</TS>
