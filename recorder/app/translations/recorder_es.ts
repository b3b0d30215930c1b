<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>korva::recorder::AnalysisPanel</name>
    <message>
        <location filename="../src/analysis_panel.cpp" line="49"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Análisis de la serie elegida (arrastre en el gráfico para elegir un intervalo)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="57"/>
        <source>Of</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="59"/>
        <source>Statistics</source>
        <translation>Estadística</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="60"/>
        <source>Fit a line</source>
        <translation>Ajustar una recta</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="61"/>
        <source>Fit an exponential</source>
        <translation>Ajustar una exponencial</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="92"/>
        <source>No samples of that signal in the range.</source>
        <translation>No hay muestras de esa señal en el intervalo.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="95"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, mín %3, máx %4, media %5, desviación típica %6</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="116"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Una recta necesita dos o más puntos en lugares distintos.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="121"/>
        <source>line fit</source>
        <translation>recta ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="122"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: pendiente %2, ordenada en el origen %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="127"/>
        <source>No exponential fits these samples.</source>
        <translation>Ninguna exponencial se ajusta a estas muestras.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="137"/>
        <source>exponential fit</source>
        <translation>exponencial ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="138"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: constante de tiempo %2 s, hacia %3, R² = %4</translation>
    </message>
</context>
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
    <name>korva::recorder::ClassShare</name>
    <message>
        <location filename="../src/class_share.cpp" line="179"/>
        <source>starting</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="180"/>
        <source>waiting for the broker (%1)</source>
        <translation>esperando al broker (%1)</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="181"/>
        <source>connected: %1 on %2</source>
        <translation>conectado: %1 en %2</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="182"/>
        <source>korvalab share is sharing this PC: the runs go to it</source>
        <translation>korvalab share comparte este PC: las mediciones van a él</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="183"/>
        <source>cannot share: %1</source>
        <translation>no se puede compartir: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="185"/>
        <source>; runs waiting: %1</source>
        <translation>; mediciones en espera: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="193"/>
        <source>not shared</source>
        <translation>no compartido</translation>
    </message>
</context>
<context>
    <name>korva::recorder::FileActions</name>
    <message>
        <location filename="../src/file_actions.cpp" line="29"/>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="30"/>
        <source>&amp;Open session...</source>
        <translation>&amp;Abrir sesión…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="32"/>
        <source>Open session</source>
        <translation>Abrir sesión</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="32"/>
        <location filename="../src/file_actions.cpp" line="92"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Sesiones del registrador (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="35"/>
        <source>&amp;Save session...</source>
        <translation>&amp;Guardar sesión…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="39"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportar</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="47"/>
        <source>Table (CSV)...</source>
        <translation>Tabla (CSV)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="50"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Hoja de cálculo (.xlsx)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="51"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Gráfico como imagen (PNG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="52"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Gráfico como dibujo (SVG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="101"/>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="61"/>
        <source>Exported to %1</source>
        <translation>Exportado a %1</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="48"/>
        <source>Table for a spreadsheet with a decimal comma (CSV)...</source>
        <translation>Tabla para una hoja de cálculo con coma decimal (CSV)...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="68"/>
        <source>Copy &amp;graph</source>
        <translation>Copiar el &amp;gráfico</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="69"/>
        <source>Copy &amp;table</source>
        <translation>Copiar la &amp;tabla</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="81"/>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="90"/>
        <source>Save session</source>
        <translation>Guardar sesión</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="121"/>
        <source>%1 started %2</source>
        <translation>%1 empezó el %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="131"/>
        <location filename="../src/file_actions.cpp" line="136"/>
        <source>There is no run to export.</source>
        <translation>No hay ninguna serie que exportar.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="146"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: no se pudo hacer una imagen del gráfico</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="161"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: el registrador exporta archivos .csv, .xlsx, .png y .svg</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="168"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Se está guardando una sesión: guarde de nuevo cuando termine.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="177"/>
        <source>Saving %1...</source>
        <translation>Guardando %1...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="185"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 no se ha guardado: sus series ocupan más de los 2 GiB que puede contener un archivo de sesión; exporte las más largas a .csv o .xlsx y bórrelas, luego guarde de nuevo</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="209"/>
        <source>Saved %1</source>
        <translation>%1 guardado</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="224"/>
        <source>%1 cannot be opened: %2</source>
        <translation>No se puede abrir %1: %2</translation>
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
            <numerusform>El registrador terminó la última vez antes de guardar %n serie. ¿Recuperarla?</numerusform>
            <numerusform>El registrador terminó la última vez antes de guardar %n series. ¿Recuperarlas?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="246"/>
        <source>Save the runs before closing?</source>
        <translation>¿Guardar las series antes de cerrar?</translation>
    </message>
</context>
<context>
    <name>korva::recorder::Formula</name>
    <message>
        <location filename="../../core/src/formula.cpp" line="32"/>
        <source>A formula may be at most 1000 characters long.</source>
        <translation>Una fórmula puede tener como máximo 1000 caracteres.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="37"/>
        <source>The formula is empty.</source>
        <translation>La fórmula está vacía.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="41"/>
        <source>Write only what follows the = sign: the column&apos;s name has a field of its own.</source>
        <translation>Escriba solo lo que sigue al signo =: el nombre de la columna tiene su propio campo.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="49"/>
        <source>This closing parenthesis has no opening one.</source>
        <translation>Este paréntesis de cierre no tiene uno de apertura.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="53"/>
        <source>An operator (+ - * / ^) is expected here.</source>
        <translation>Aquí se espera un operador (+ - * / ^).</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="80"/>
        <source>The formula is nested too deeply.</source>
        <translation>La fórmula está anidada demasiado.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="143"/>
        <source>The formula ends where a number, a signal or a parenthesis is expected.</source>
        <translation>La fórmula termina donde se espera un número, una señal o un paréntesis.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="159"/>
        <source>A number, a signal or an opening parenthesis is expected here.</source>
        <translation>Aquí se espera un número, una señal o un paréntesis de apertura.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="166"/>
        <source>This character cannot be in a formula.</source>
        <translation>Este carácter no puede estar en una fórmula.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="174"/>
        <source>A closing parenthesis or an operator is expected here.</source>
        <translation>Aquí se espera un paréntesis de cierre o un operador.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="178"/>
        <source>This parenthesis is never closed.</source>
        <translation>Este paréntesis nunca se cierra.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="206"/>
        <source>This number&apos;s exponent has no digits.</source>
        <translation>El exponente de este número no tiene cifras.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="217"/>
        <source>This number is too large.</source>
        <translation>Este número es demasiado grande.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="220"/>
        <source>This number cannot be read.</source>
        <translation>Este número no se puede leer.</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="240"/>
        <source>A function needs its argument in parentheses, as in sqrt(v).</source>
        <translation>Una función necesita su argumento entre paréntesis, como en sqrt(v).</translation>
    </message>
    <message>
        <location filename="../../core/src/formula.cpp" line="255"/>
        <source>This name is no signal, function or constant the recorder knows.</source>
        <translation>Este nombre no es ninguna señal, función ni constante que el registrador conozca.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::InputsPanel</name>
    <message>
        <location filename="../src/inputs_panel.cpp" line="18"/>
        <source>Inputs</source>
        <translation>Entradas</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="29"/>
        <source>counts</source>
        <translation>cuentas</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="30"/>
        <source>volts</source>
        <translation>voltios</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="31"/>
        <source>ohms</source>
        <translation>ohmios</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="32"/>
        <location filename="../src/inputs_panel.cpp" line="75"/>
        <source>calibrated...</source>
        <translation>calibrado…</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="138"/>
        <source>Calibrate %1</source>
        <translation>Calibrar %1</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="149"/>
        <source>What is measured</source>
        <translation>Qué se mide</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="150"/>
        <source>Unit</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="151"/>
        <source>First point: count</source>
        <translation>Primer punto: cuenta</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="152"/>
        <source>First point: value</source>
        <translation>Primer punto: valor</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="153"/>
        <source>Second point: count</source>
        <translation>Segundo punto: cuenta</translation>
    </message>
    <message>
        <location filename="../src/inputs_panel.cpp" line="154"/>
        <source>Second point: value</source>
        <translation>Segundo punto: valor</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ModePanel</name>
    <message>
        <location filename="../src/mode_panel.cpp" line="11"/>
        <source>Mode</source>
        <translation>Modo</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Time graph</source>
        <translation>Gráfico en el tiempo</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>XY graph and sweep</source>
        <translation>Gráfico XY y barrido</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="15"/>
        <source>Triggered capture</source>
        <translation>Captura disparada</translation>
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
        <translation>Muestras por segundo: 0,0003 es una por hora, más o menos</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="27"/>
        <source>At the bus&apos;s pace (one chip&apos;s inputs)</source>
        <translation>Al ritmo del bus (entradas de un solo chip)</translation>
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
        <translation>hasta Parar</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="34"/>
        <source>all</source>
        <translation>todo</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="35"/>
        <location filename="../src/mode_panel.cpp" line="94"/>
        <source>Rate</source>
        <translation>Frecuencia</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="37"/>
        <source>Length</source>
        <translation>Duración</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="38"/>
        <source>Show the last</source>
        <translation>Mostrar los últimos</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="60"/>
        <source>Across (x)</source>
        <translation>Horizontal (x)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="61"/>
        <source>Up (y)</source>
        <translation>Vertical (y)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="62"/>
        <source>Sweep</source>
        <translation>Barrido</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="63"/>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="64"/>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="65"/>
        <source>Step</source>
        <translation>Paso</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="66"/>
        <source>Settle</source>
        <translation>Espera</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="77"/>
        <source>rising</source>
        <translation>subida</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="77"/>
        <source>falling</source>
        <translation>bajada</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="85"/>
        <source>the bus&apos;s pace</source>
        <translation>ritmo del bus</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="88"/>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="89"/>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="90"/>
        <source>Level</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="91"/>
        <source>Edge</source>
        <translation>Flanco</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="92"/>
        <source>Before the trigger</source>
        <translation>Antes del disparo</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="93"/>
        <source>Samples</source>
        <translation>Muestras</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="95"/>
        <source>Give up after</source>
        <translation>Abandonar tras</translation>
    </message>
</context>
<context>
    <name>korva::recorder::OutputsPanel</name>
    <message>
        <location filename="../src/outputs_panel.cpp" line="13"/>
        <source>Outputs</source>
        <translation>Salidas</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="40"/>
        <source>At the start, step</source>
        <translation>Al empezar, poner</translation>
    </message>
    <message>
        <location filename="../src/outputs_panel.cpp" line="49"/>
        <source>to</source>
        <translation>a</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RecorderWindow</name>
    <message>
        <location filename="../src/window.cpp" line="390"/>
        <source>The graph shows the last %1 of %2 traces: untick runs to choose which.</source>
        <translation>El gráfico muestra las últimas %1 de %2 curvas: desmarque series para elegir cuáles.</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="24"/>
        <source>temperature</source>
        <translation>temperatura</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="25"/>
        <source>light</source>
        <translation>luz</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="26"/>
        <source>resistance</source>
        <translation>resistencia</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="27"/>
        <source>voltage</source>
        <translation>tensión</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="28"/>
        <source>external 1</source>
        <translation>externa 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="29"/>
        <source>external 2</source>
        <translation>externa 2</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="30"/>
        <source>external 3</source>
        <translation>externa 3</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="31"/>
        <source>external 4</source>
        <translation>externa 4</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="32"/>
        <source>output 1</source>
        <translation>salida 1</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="33"/>
        <source>output 2</source>
        <translation>salida 2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="47"/>
        <location filename="../src/window.cpp" line="338"/>
        <source>&amp;Record</source>
        <translation>&amp;Grabar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="122"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="123"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, valor = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="127"/>
        <source>Selected %1 to %2</source>
        <translation>Seleccionado: %1 a %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="128"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Ningún intervalo elegido: el análisis toma toda la serie</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="141"/>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="142"/>
        <source>&amp;Projector mode</source>
        <translation>Modo &amp;proyector</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="147"/>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="148"/>
        <source>The &amp;time graph</source>
        <translation>El gráfico en el &amp;tiempo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="149"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>El gráfico &amp;XY y los barridos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="150"/>
        <source>The t&amp;riggered capture</source>
        <translation>La captura &amp;disparada</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="46"/>
        <source>counts</source>
        <translation>cuentas</translation>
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
        <translation>Marque al menos una entrada para grabar.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="261"/>
        <source>Run %1</source>
        <translation>Serie %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="176"/>
        <source>This run has no journal: %1</source>
        <translation>Esta serie no tiene diario: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="265"/>
        <location filename="../src/window.cpp" line="295"/>
        <source>&amp;Stop</source>
        <translation>&amp;Parar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="275"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Marque al menos una entrada para leer en cada paso del barrido.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="291"/>
        <source>Sweep %1</source>
        <translation>Barrido %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="177"/>
        <source>The journal stopped: %1</source>
        <translation>El diario se detuvo: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="322"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 muestras</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="323"/>
        <source>, %1 missed</source>
        <translation>, %1 perdidas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="324"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; un convertidor no respondió: sus lecturas no son datos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="416"/>
        <source>time (s)</source>
        <translation>tiempo (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="440"/>
        <source>Korvalab Recorder help</source>
        <translation>Ayuda de Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Graba, representa y analiza las entradas de la placa Korvalab.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::RunsPanel</name>
    <message>
        <location filename="../src/runs_panel.cpp" line="12"/>
        <source>Runs</source>
        <translation>Series</translation>
    </message>
    <message>
        <location filename="../src/runs_panel.cpp" line="18"/>
        <source>&amp;Delete run</source>
        <translation>&amp;Borrar la serie</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareDialog</name>
    <message>
        <location filename="../src/class_share.cpp" line="207"/>
        <source>Share with the class</source>
        <translation>Compartir con la clase</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="210"/>
        <source>&amp;Broker (host[:port]):</source>
        <translation>&amp;Broker (host[:puerto]):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="210"/>
        <source>&amp;Class:</source>
        <translation>&amp;Clase:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="211"/>
        <source>This PC&apos;s &amp;name:</source>
        <translation>&amp;Nombre de este PC:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="211"/>
        <source>&amp;Password file:</source>
        <translation>Archivo de la &amp;contraseña:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="212"/>
        <source>TLS &amp;authority (CA file):</source>
        <translation>&amp;Autoridad TLS (archivo CA):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="220"/>
        <source>none: no TLS</source>
        <translation>ninguna: sin TLS</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="227"/>
        <source>Set by the lab&apos;s class setting</source>
        <translation>Fijado por la configuración de clase del laboratorio</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareSwitch</name>
    <message>
        <location filename="../src/class_share.cpp" line="264"/>
        <source>&amp;Share with the class</source>
        <translation>Co&amp;mpartir con la clase</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="265"/>
        <source>Where...</source>
        <translation>Dónde...</translation>
    </message>
</context>
</TS>
