<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>korva::recorder::AnalysisPanel</name>
    <message>
        <location filename="../src/analysis_panel.cpp" line="59"/>
        <source>%1 from %2 to %3 %4</source>
        <translation>%1 de %2 a %3 %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="61"/>
        <source>the whole run</source>
        <translation>toda la serie</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="68"/>
        <source>Analysis of the selected run (drag on the graph to choose a range)</source>
        <translation>Análisis de la serie elegida (arrastre en el gráfico para elegir un intervalo)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="76"/>
        <source>Of</source>
        <translation>De</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="78"/>
        <source>Statistics</source>
        <translation>Estadística</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="79"/>
        <source>Fit a line</source>
        <translation>Ajustar una recta</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="80"/>
        <source>Fit an exponential</source>
        <translation>Ajustar una exponencial</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="81"/>
        <source>Fit a quadratic</source>
        <translation>Ajustar una parábola</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="82"/>
        <source>Fit a sine</source>
        <translation>Ajustar una sinusoide</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="83"/>
        <source>Slope at a point</source>
        <translation>Pendiente en un punto</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="84"/>
        <source>Click the point on the graph next: the tangent there is drawn</source>
        <translation>Después haga clic en el punto del gráfico: allí se dibuja la tangente</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="85"/>
        <source>Area</source>
        <translation>Área</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="86"/>
        <source>The area under the curve over the selected range (or the whole run)</source>
        <translation>El área bajo la curva en el intervalo seleccionado (o en toda la serie)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="104"/>
        <source>Click the point on the graph whose slope you want.</source>
        <translation>Haga clic en el punto del gráfico cuya pendiente quiere.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="126"/>
        <source>No samples of that signal in the range.</source>
        <translation>No hay muestras de esa señal en el intervalo.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="129"/>
        <source>%1: n = %2, min %3, max %4, mean %5, standard deviation %6</source>
        <translation>%1: n = %2, mín %3, máx %4, media %5, desviación típica %6</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="158"/>
        <source>A line needs two or more points at different places.</source>
        <translation>Una recta necesita dos o más puntos en lugares distintos.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="163"/>
        <source>line fit</source>
        <translation>recta ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="164"/>
        <source>%1: slope %2, intercept %3, R² = %4</source>
        <translation>%1: pendiente %2, ordenada en el origen %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="169"/>
        <source>No exponential fits these samples.</source>
        <translation>Ninguna exponencial se ajusta a estas muestras.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="173"/>
        <source>exponential fit</source>
        <translation>exponencial ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="175"/>
        <source>%1: time constant %2 s, towards %3, R² = %4</source>
        <translation>%1: constante de tiempo %2 s, hacia %3, R² = %4</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="180"/>
        <source>A quadratic needs three or more points at different places.</source>
        <translation>Una parábola necesita tres o más puntos en lugares distintos.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="185"/>
        <source>quadratic fit</source>
        <translation>parábola ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="186"/>
        <source>%1: y = a x² + b x + c with a = %2, b = %3, c = %4, R² = %5</source>
        <translation>%1: y = a x² + b x + c con a = %2, b = %3, c = %4, R² = %5</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>A sine is fitted on a time graph.</source>
        <translation>Una sinusoide se ajusta en un gráfico de tiempo.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="192"/>
        <source>No sine fits these samples.</source>
        <translation>Ninguna sinusoide se ajusta a estas medidas.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="196"/>
        <source>sine fit</source>
        <translation>sinusoide ajustada</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="197"/>
        <source>%1: frequency %2 Hz (period %3 s), amplitude %4, phase %5 rad, offset %6, R² = %7</source>
        <translation>%1: frecuencia %2 Hz (periodo %3 s), amplitud %4, fase %5 rad, desplazamiento %6, R² = %7</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="227"/>
        <source>No slope there: the samples around it are too few or not at different places.</source>
        <translation>No hay pendiente ahí: las medidas de alrededor son muy pocas o no están en lugares distintos.</translation>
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
        <translation>%1: pendiente en x = %2: %3 %4 por %5 (y = %6)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="242"/>
        <source>%1: slope at t = %2 s: %3 %4/s (value %5)</source>
        <translation>%1: pendiente en t = %2 s: %3 %4/s (valor %5)</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="252"/>
        <source>An area needs two or more samples in the range.</source>
        <translation>Un área necesita dos o más medidas en el intervalo.</translation>
    </message>
    <message>
        <location filename="../src/analysis_panel.cpp" line="261"/>
        <source>%1: area from %2 to %3: %4 %5 × %6</source>
        <translation>%1: área de %2 a %3: %4 %5 × %6</translation>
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
        <location filename="../src/class_share.cpp" line="192"/>
        <source>starting</source>
        <translation>iniciando</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="193"/>
        <source>waiting for the broker (%1)</source>
        <translation>esperando al broker (%1)</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="194"/>
        <source>connected: %1 on %2</source>
        <translation>conectado: %1 en %2</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="195"/>
        <source>korvalab share is sharing this PC: the runs go to it</source>
        <translation>korvalab share comparte este PC: las mediciones van a él</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="196"/>
        <source>cannot share: %1</source>
        <translation>no se puede compartir: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="198"/>
        <source>; runs waiting: %1</source>
        <translation>; mediciones en espera: %1</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="208"/>
        <source>not shared</source>
        <translation>no compartido</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ColumnDialog</name>
    <message>
        <location filename="../src/lesson_tools.cpp" line="16"/>
        <source>%1 (at character %2)</source>
        <translation>%1 (en el carácter %2)</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="22"/>
        <source>Calculated column</source>
        <translation>Columna calculada</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="27"/>
        <source>e.g. I</source>
        <translation>p. ej. I</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="30"/>
        <source>e.g. v / 1000</source>
        <translation>p. ej. v / 1000</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="34"/>
        <source>e.g. A</source>
        <translation>p. ej. A</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="35"/>
        <source>&amp;Name</source>
        <translation>&amp;Nombre</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="36"/>
        <source>&amp;Formula</source>
        <translation>&amp;Fórmula</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="37"/>
        <source>&amp;Unit</source>
        <translation>&amp;Unidad</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="39"/>
        <source>Signals by their names (temp, light, r, v, ext1 to ext4, out1, out2) in the units they are shown in, t for the time, numbers, + - * / ^, parentheses, and sqrt ln log exp sin cos abs.</source>
        <translation>Las señales por su nombre (temp, light, r, v, ext1 a ext4, out1, out2) en las unidades en que se muestran, t para el tiempo, números, + - * / ^, paréntesis y sqrt ln log exp sin cos abs.</translation>
    </message>
    <message>
        <location filename="../src/lesson_tools.cpp" line="67"/>
        <source>The column needs a name.</source>
        <translation>La columna necesita un nombre.</translation>
    </message>
</context>
<context>
    <name>korva::recorder::FileActions</name>
    <message>
        <location filename="../src/file_actions.cpp" line="28"/>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="29"/>
        <source>&amp;Open session...</source>
        <translation>&amp;Abrir sesión…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <source>Open session</source>
        <translation>Abrir sesión</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="31"/>
        <location filename="../src/file_actions.cpp" line="91"/>
        <source>Recorder sessions (*.korvarec)</source>
        <translation>Sesiones del registrador (*.korvarec)</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="34"/>
        <source>&amp;Save session...</source>
        <translation>&amp;Guardar sesión…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="38"/>
        <source>&amp;Export</source>
        <translation>&amp;Exportar</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="46"/>
        <source>Table (CSV)...</source>
        <translation>Tabla (CSV)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="49"/>
        <source>Spreadsheet (.xlsx)...</source>
        <translation>Hoja de cálculo (.xlsx)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="50"/>
        <source>Graph as a picture (PNG)...</source>
        <translation>Gráfico como imagen (PNG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="51"/>
        <source>Graph as a drawing (SVG)...</source>
        <translation>Gráfico como dibujo (SVG)…</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="100"/>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="60"/>
        <source>Exported to %1</source>
        <translation>Exportado a %1</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="47"/>
        <source>Table for a spreadsheet with a decimal comma (CSV)...</source>
        <translation>Tabla para una hoja de cálculo con coma decimal (CSV)...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="67"/>
        <source>Copy &amp;graph</source>
        <translation>Copiar el &amp;gráfico</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="68"/>
        <source>Copy &amp;table</source>
        <translation>Copiar la &amp;tabla</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="80"/>
        <source>&amp;Quit</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="89"/>
        <source>Save session</source>
        <translation>Guardar sesión</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="120"/>
        <source>%1 started %2</source>
        <translation>%1 empezó el %2</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="130"/>
        <location filename="../src/file_actions.cpp" line="135"/>
        <source>There is no run to export.</source>
        <translation>No hay ninguna serie que exportar.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="145"/>
        <source>%1: the graph could not be made into a picture</source>
        <translation>%1: no se pudo hacer una imagen del gráfico</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="160"/>
        <source>%1: the recorder exports .csv, .xlsx, .png and .svg files</source>
        <translation>%1: el registrador exporta archivos .csv, .xlsx, .png y .svg</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="167"/>
        <source>A session is being saved: save again once it is.</source>
        <translation>Se está guardando una sesión: guarde de nuevo cuando termine.</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="176"/>
        <source>Saving %1...</source>
        <translation>Guardando %1...</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="184"/>
        <source>%1 is not saved: its runs take more than the 2 GiB a session file may hold; export the longest to .csv or .xlsx and delete them, then save again</source>
        <translation>%1 no se ha guardado: sus series ocupan más de los 2 GiB que puede contener un archivo de sesión; exporte las más largas a .csv o .xlsx y bórrelas, luego guarde de nuevo</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="208"/>
        <source>Saved %1</source>
        <translation>%1 guardado</translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="216"/>
        <source>%1 cannot be opened: %2</source>
        <translation>No se puede abrir %1: %2</translation>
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
            <numerusform>El registrador terminó la última vez antes de guardar %n serie. ¿Recuperarla?</numerusform>
            <numerusform>El registrador terminó la última vez antes de guardar %n series. ¿Recuperarlas?</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../src/file_actions.cpp" line="238"/>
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
        <location filename="../src/mode_panel.cpp" line="89"/>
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
        <location filename="../src/mode_panel.cpp" line="62"/>
        <location filename="../src/mode_panel.cpp" line="93"/>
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
        <location filename="../src/mode_panel.cpp" line="100"/>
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
        <location filename="../src/mode_panel.cpp" line="63"/>
        <source>Across (x)</source>
        <translation>Horizontal (x)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="64"/>
        <source>Up (y)</source>
        <translation>Vertical (y)</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="65"/>
        <source>Sweep</source>
        <translation>Barrido</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="66"/>
        <source>From</source>
        <translation>Desde</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="67"/>
        <source>To</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="68"/>
        <source>Step</source>
        <translation>Paso</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="69"/>
        <source>Settle</source>
        <translation>Espera</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>rising</source>
        <translation>subida</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="82"/>
        <source>falling</source>
        <translation>bajada</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="90"/>
        <source>the bus&apos;s pace</source>
        <translation>ritmo del bus</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="94"/>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="95"/>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="96"/>
        <source>Level</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="97"/>
        <source>Edge</source>
        <translation>Flanco</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="98"/>
        <source>Before the trigger</source>
        <translation>Antes del disparo</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="99"/>
        <source>Samples</source>
        <translation>Muestras</translation>
    </message>
    <message>
        <location filename="../src/mode_panel.cpp" line="101"/>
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
        <location filename="../src/window.cpp" line="478"/>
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
        <location filename="../src/window.cpp" line="52"/>
        <location filename="../src/window.cpp" line="423"/>
        <source>&amp;Record</source>
        <translation>&amp;Grabar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="152"/>
        <source>x = %1, y = %2</source>
        <translation>x = %1, y = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="153"/>
        <source>t = %1 s, value = %2</source>
        <translation>t = %1 s, valor = %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="167"/>
        <source>Selected %1 to %2</source>
        <translation>Seleccionado: %1 a %2</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="168"/>
        <source>No range selected: the analysis takes the whole run</source>
        <translation>Ningún intervalo elegido: el análisis toma toda la serie</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="185"/>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="186"/>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="187"/>
        <source>&amp;Projector mode</source>
        <translation>Modo &amp;proyector</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="193"/>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="194"/>
        <source>The &amp;time graph</source>
        <translation>El gráfico en el &amp;tiempo</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="195"/>
        <source>The &amp;XY graph and sweeps</source>
        <translation>El gráfico &amp;XY y los barridos</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="196"/>
        <source>The t&amp;riggered capture</source>
        <translation>La captura &amp;disparada</translation>
    </message>
    <message>
        <location filename="../src/display.cpp" line="46"/>
        <source>counts</source>
        <translation>cuentas</translation>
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
        <translation>Marque al menos una entrada para grabar.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="346"/>
        <source>Run %1</source>
        <translation>Serie %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="228"/>
        <source>This run has no journal: %1</source>
        <translation>Esta serie no tiene diario: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="286"/>
        <source>Export the selected rows</source>
        <translation>Exportar las filas seleccionadas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="291"/>
        <source>Exported to %1</source>
        <translation>Exportado a %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="350"/>
        <location filename="../src/window.cpp" line="380"/>
        <source>&amp;Stop</source>
        <translation>&amp;Parar</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="360"/>
        <source>Tick at least one input to read at each step of the sweep.</source>
        <translation>Marque al menos una entrada para leer en cada paso del barrido.</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="376"/>
        <source>Sweep %1</source>
        <translation>Barrido %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="229"/>
        <source>The journal stopped: %1</source>
        <translation>El diario se detuvo: %1</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="407"/>
        <source>%1: %2 samples</source>
        <translation>%1: %2 muestras</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="408"/>
        <source>, %1 missed</source>
        <translation>, %1 perdidas</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="409"/>
        <source>; a converter did not answer: its readings are no data</source>
        <translation>; un convertidor no respondió: sus lecturas no son datos</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="93"/>
        <location filename="../src/window.cpp" line="510"/>
        <source>time (s)</source>
        <translation>tiempo (s)</translation>
    </message>
    <message>
        <location filename="../src/window.cpp" line="550"/>
        <source>Korvalab Recorder help</source>
        <translation>Ayuda de Korvalab Recorder</translation>
    </message>
    <message>
        <location filename="../src/options.cpp" line="12"/>
        <source>Records, graphs and analyses the inputs of the Korvalab board.</source>
        <translation>Graba, representa y analiza las entradas de la placa Korvalab.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="15"/>
        <location filename="../src/window_lesson.cpp" line="40"/>
        <source>&amp;Undo</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="21"/>
        <source>Point &amp;markers</source>
        <translation>&amp;Marcadores de puntos</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="26"/>
        <source>&amp;Analysis</source>
        <translation>A&amp;nálisis</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="27"/>
        <source>&amp;Calculated column...</source>
        <translation>&amp;Columna calculada...</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="30"/>
        <source>&amp;Annotate a point</source>
        <translation>A&amp;notar un punto</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>&amp;Remove calculated column</source>
        <translation>&amp;Quitar columna calculada</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Remove a&amp;nnotation</source>
        <translation>Quitar a&amp;notación</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="33"/>
        <source>Removed the column %1</source>
        <translation>Columna %1 quitada</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="42"/>
        <source>&amp;Undo deleting “%1”</source>
        <translation>&amp;Deshacer el borrado de «%1»</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="44"/>
        <source>&amp;Undo renaming “%1”</source>
        <translation>&amp;Deshacer el cambio de nombre de «%1»</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="53"/>
        <source>Given back: %1</source>
        <translation>Recuperada: %1</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="72"/>
        <source>The column needs a name.</source>
        <translation>La columna necesita un nombre.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="92"/>
        <source>Click the point to annotate on the graph.</source>
        <translation>Haga clic en el punto del gráfico que quiere anotar.</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="108"/>
        <source>Annotation</source>
        <translation>Anotación</translation>
    </message>
    <message>
        <location filename="../src/window_lesson.cpp" line="109"/>
        <source>The note at %1 = %2:</source>
        <translation>La nota en %1 = %2:</translation>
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
        <translation>&amp;Copiar las filas seleccionadas</translation>
    </message>
    <message>
        <location filename="../src/run_table.cpp" line="272"/>
        <source>&amp;Export the selected rows...</source>
        <translation>&amp;Exportar las filas seleccionadas...</translation>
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
        <location filename="../src/class_share.cpp" line="222"/>
        <source>Share with the class</source>
        <translation>Compartir con la clase</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Broker (host[:port]):</source>
        <translation>&amp;Broker (host[:puerto]):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="225"/>
        <source>&amp;Class:</source>
        <translation>&amp;Clase:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>This PC&apos;s &amp;name:</source>
        <translation>&amp;Nombre de este PC:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="226"/>
        <source>&amp;Password file:</source>
        <translation>Archivo de la &amp;contraseña:</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="227"/>
        <source>TLS &amp;authority (CA file):</source>
        <translation>&amp;Autoridad TLS (archivo CA):</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="235"/>
        <source>none: no TLS</source>
        <translation>ninguna: sin TLS</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="242"/>
        <source>Set by the lab&apos;s class setting</source>
        <translation>Fijado por la configuración de clase del laboratorio</translation>
    </message>
</context>
<context>
    <name>korva::recorder::ShareSwitch</name>
    <message>
        <location filename="../src/class_share.cpp" line="279"/>
        <source>&amp;Share with the class</source>
        <translation>Co&amp;mpartir con la clase</translation>
    </message>
    <message>
        <location filename="../src/class_share.cpp" line="280"/>
        <source>Where...</source>
        <translation>Dónde...</translation>
    </message>
</context>
</TS>
