#!/usr/bin/env python3
"""Fills the recorder's .ts files with the German, French and Spanish texts below.

Run after `cmake --build build --target update_translations` has added new source
texts: every text of the window must have its three translations here; a text left
out is reported and the script fails.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

T = {
    'temperature': ('Temperatur', 'température', 'temperatura'),
    'light': ('Licht', 'lumière', 'luz'),
    'resistance': ('Widerstand', 'résistance', 'resistencia'),
    'voltage': ('Spannung', 'tension', 'tensión'),
    'external 1': ('extern 1', 'externe 1', 'externa 1'),
    'external 2': ('extern 2', 'externe 2', 'externa 2'),
    'external 3': ('extern 3', 'externe 3', 'externa 3'),
    'external 4': ('extern 4', 'externe 4', 'externa 4'),
    'output 1': ('Ausgang 1', 'sortie 1', 'salida 1'),
    'output 2': ('Ausgang 2', 'sortie 2', 'salida 2'),
    '&Record': ('&Aufnehmen', '&Enregistrer', '&Grabar'),
    'x = %1, y = %2': ('x = %1, y = %2', 'x = %1, y = %2', 'x = %1, y = %2'),
    't = %1 s, value = %2': ('t = %1 s, Wert = %2', 't = %1 s, valeur = %2', 't = %1 s, valor = %2'),
    'Selected %1 to %2': ('Ausgewählt: %1 bis %2', 'Sélection : %1 à %2', 'Seleccionado: %1 a %2'),
    'No range selected: the analysis takes the whole run': (
        'Kein Bereich ausgewählt: die Auswertung nimmt die ganze Messreihe',
        'Aucune plage choisie : l’analyse porte sur toute la série',
        'Ningún intervalo elegido: el análisis toma toda la serie'),
    '&File': ('&Datei', '&Fichier', '&Archivo'),
    '&Open session...': ('Sitzung ö&ffnen …', '&Ouvrir une session…', '&Abrir sesión…'),
    'Open session': ('Sitzung öffnen', 'Ouvrir une session', 'Abrir sesión'),
    'Recorder sessions (*.korvarec)': ('Recorder-Sitzungen (*.korvarec)', 'Sessions de l’enregistreur (*.korvarec)',
                                       'Sesiones del registrador (*.korvarec)'),
    '&Save session...': ('Sitzung &speichern …', 'Enregistrer la &session…', '&Guardar sesión…'),
    'Save session': ('Sitzung speichern', 'Enregistrer la session', 'Guardar sesión'),
    '&Export': ('&Exportieren', '&Exporter', '&Exportar'),
    'Table (CSV)...': ('Tabelle (CSV) …', 'Tableau (CSV)…', 'Tabla (CSV)…'),
    'Spreadsheet (.xlsx)...': ('Tabellenkalkulation (.xlsx) …', 'Classeur (.xlsx)…', 'Hoja de cálculo (.xlsx)…'),
    'Graph as a picture (PNG)...': ('Diagramm als Bild (PNG) …', 'Graphique en image (PNG)…',
                                    'Gráfico como imagen (PNG)…'),
    'Graph as a drawing (SVG)...': ('Diagramm als Zeichnung (SVG) …', 'Graphique en dessin (SVG)…',
                                    'Gráfico como dibujo (SVG)…'),
    'Export': ('Exportieren', 'Exporter', 'Exportar'),
    'Exported to %1': ('Exportiert nach %1', 'Exporté vers %1', 'Exportado a %1'),
    'Copy &graph': ('&Diagramm kopieren', 'Copier le &graphique', 'Copiar el &gráfico'),
    'Copy &table': ('&Tabelle kopieren', 'Copier le &tableau', 'Copiar la &tabla'),
    '&Quit': ('&Beenden', '&Quitter', '&Salir'),
    '&View': ('&Ansicht', '&Affichage', '&Ver'),
    '&Projector mode': ('&Beamer-Modus', 'Mode &projecteur', 'Modo &proyector'),
    '&Help': ('&Hilfe', '&Aide', 'A&yuda'),
    'The &time graph': ('Das &Zeitdiagramm', 'Le graphique en fonction du &temps', 'El gráfico en el &tiempo'),
    'The &XY graph and sweeps': ('Das &XY-Diagramm und Durchläufe', 'Le graphique &XY et les balayages',
                                 'El gráfico &XY y los barridos'),
    'The t&riggered capture': ('Die &getriggerte Aufnahme', 'La capture &déclenchée', 'La captura &disparada'),
    'Inputs': ('Eingänge', 'Entrées', 'Entradas'),
    'counts': ('Zählwerte', 'points', 'cuentas'),
    'volts': ('Volt', 'volts', 'voltios'),
    'ohms': ('Ohm', 'ohms', 'ohmios'),
    'calibrated...': ('kalibriert …', 'étalonné…', 'calibrado…'),
    'Mode': ('Modus', 'Mode', 'Modo'),
    'Time graph': ('Zeitdiagramm', 'Graphique en fonction du temps', 'Gráfico en el tiempo'),
    'XY graph and sweep': ('XY-Diagramm und Durchlauf', 'Graphique XY et balayage', 'Gráfico XY y barrido'),
    'Triggered capture': ('Getriggerte Aufnahme', 'Capture déclenchée', 'Captura disparada'),
    ' /s': (' /s', ' /s', ' /s'),
    'Samples a second: 0.0003 is about one an hour': ('Messwerte pro Sekunde: 0,0003 ist etwa einer pro Stunde',
                                                      'Mesures par seconde : 0,0003 fait environ une par heure',
                                                      'Muestras por segundo: 0,0003 es una por hora, más o menos'),
    "At the bus's pace (one chip's inputs)": ('Im Takt des Busses (Eingänge eines Chips)',
                                              'Au rythme du bus (entrées d’une seule puce)',
                                              'Al ritmo del bus (entradas de un solo chip)'),
    ' s': (' s', ' s', ' s'),
    'until Stop': ('bis Stopp', 'jusqu’à Arrêter', 'hasta Parar'),
    'all': ('alles', 'tout', 'todo'),
    'Rate': ('Rate', 'Cadence', 'Frecuencia'),
    'Length': ('Dauer', 'Durée', 'Duración'),
    'Show the last': ('Zeige die letzten', 'Montrer les dernières', 'Mostrar los últimos'),
    'Across (x)': ('Waagrecht (x)', 'En abscisse (x)', 'Horizontal (x)'),
    'Up (y)': ('Senkrecht (y)', 'En ordonnée (y)', 'Vertical (y)'),
    'Sweep': ('Durchlauf', 'Balayage', 'Barrido'),
    'From': ('Von', 'De', 'Desde'),
    'To': ('Bis', 'À', 'Hasta'),
    'Step': ('Schritt', 'Pas', 'Paso'),
    'Settle': ('Einschwingzeit', 'Stabilisation', 'Espera'),
    'rising': ('steigend', 'montant', 'subida'),
    'falling': ('fallend', 'descendant', 'bajada'),
    "the bus's pace": ('Takt des Busses', 'rythme du bus', 'ritmo del bus'),
    'none': ('keine', 'aucune', 'ninguna'),
    'Input': ('Eingang', 'Entrée', 'Entrada'),
    'Level': ('Schwelle', 'Seuil', 'Nivel'),
    'Edge': ('Flanke', 'Front', 'Flanco'),
    'Before the trigger': ('Vor dem Trigger', 'Avant le déclenchement', 'Antes del disparo'),
    'Samples': ('Messwerte', 'Mesures', 'Muestras'),
    'Give up after': ('Aufgeben nach', 'Abandonner après', 'Abandonar tras'),
    'Outputs': ('Ausgänge', 'Sorties', 'Salidas'),
    'At the start, step': ('Zu Beginn springen', 'Au départ, faire passer', 'Al empezar, poner'),
    'to': ('auf', 'à', 'a'),
    'Runs': ('Messreihen', 'Séries', 'Series'),
    '&Delete run': ('Messreihe &löschen', '&Supprimer la série', '&Borrar la serie'),
    'Analysis of the selected run (drag on the graph to choose a range)': (
        'Auswertung der gewählten Messreihe (im Diagramm ziehen, um einen Bereich zu wählen)',
        'Analyse de la série choisie (glisser sur le graphique pour choisir une plage)',
        'Análisis de la serie elegida (arrastre en el gráfico para elegir un intervalo)'),
    'Of': ('Von', 'De', 'De'),
    'Statistics': ('Statistik', 'Statistiques', 'Estadística'),
    'Fit a line': ('Gerade anpassen', 'Ajuster une droite', 'Ajustar una recta'),
    'Fit an exponential': ('Exponentialfunktion anpassen', 'Ajuster une exponentielle', 'Ajustar una exponencial'),
    'Korvalab Recorder': ('Korvalab Recorder', 'Korvalab Recorder', 'Korvalab Recorder'),
    'Calibrate %1': ('%1 kalibrieren', 'Étalonner %1', 'Calibrar %1'),
    'What is measured': ('Was gemessen wird', 'Ce qui est mesuré', 'Qué se mide'),
    'Unit': ('Einheit', 'Unité', 'Unidad'),
    'First point: count': ('Erster Punkt: Zählwert', 'Premier point : valeur lue', 'Primer punto: cuenta'),
    'First point: value': ('Erster Punkt: Wert', 'Premier point : valeur', 'Primer punto: valor'),
    'Second point: count': ('Zweiter Punkt: Zählwert', 'Second point : valeur lue', 'Segundo punto: cuenta'),
    'Second point: value': ('Zweiter Punkt: Wert', 'Second point : valeur', 'Segundo punto: valor'),
    'Every count and value of a calibration must be a number.': (
        'Jeder Zählwert und Wert einer Kalibrierung muss eine Zahl sein.',
        'Chaque valeur d’un étalonnage doit être un nombre.',
        'Cada cuenta y valor de una calibración debe ser un número.'),
    'The two points of a calibration need two different counts.': (
        'Die beiden Punkte einer Kalibrierung brauchen zwei verschiedene Zählwerte.',
        'Les deux points d’un étalonnage doivent avoir deux valeurs lues différentes.',
        'Los dos puntos de una calibración necesitan dos cuentas distintas.'),
    'A calibration needs a unit.': ('Eine Kalibrierung braucht eine Einheit.', 'Un étalonnage a besoin d’une unité.',
                                    'Una calibración necesita una unidad.'),
    "A calibration's values from count 0 to 255 must be numbers: these points give values too large.": (
        'Die Werte einer Kalibrierung von Zählwert 0 bis 255 müssen Zahlen sein: diese Punkte ergeben zu große Werte.',
        'Les valeurs d’un étalonnage de 0 à 255 doivent être des nombres : ces points donnent des valeurs trop grandes.',
        'Los valores de una calibración de la cuenta 0 a 255 deben ser números: estos puntos dan valores demasiado '
        'grandes.'),
    '%1: the graph could not be made into a picture': ('%1: aus dem Diagramm konnte kein Bild werden',
                                                       '%1 : le graphique n’a pas pu être changé en image',
                                                       '%1: no se pudo hacer una imagen del gráfico'),
    'Tick at least one input to record.': ('Kreuzen Sie mindestens einen Eingang zum Aufnehmen an.',
                                           'Cochez au moins une entrée à enregistrer.',
                                           'Marque al menos una entrada para grabar.'),
    'Run %1': ('Messreihe %1', 'Série %1', 'Serie %1'),
    'This run has no journal: %1': ('Diese Messreihe hat kein Journal: %1', 'Cette série n’a pas de journal : %1',
                                    'Esta serie no tiene diario: %1'),
    '&Stop': ('&Stopp', '&Arrêter', '&Parar'),
    'Tick at least one input to read at each step of the sweep.': (
        'Kreuzen Sie mindestens einen Eingang an, der bei jedem Schritt gelesen wird.',
        'Cochez au moins une entrée à lire à chaque pas du balayage.',
        'Marque al menos una entrada para leer en cada paso del barrido.'),
    'Sweep %1': ('Durchlauf %1', 'Balayage %1', 'Barrido %1'),
    'A converter did not answer: its readings are no data.': (
        'Ein Wandler hat nicht geantwortet: seine Werte sind keine Messdaten.',
        'Un convertisseur n’a pas répondu : ses valeurs ne sont pas des mesures.',
        'Un convertidor no respondió: sus lecturas no son datos.'),
    'The journal stopped: %1': ('Das Journal ist ausgefallen: %1', 'Le journal s’est arrêté : %1',
                                'El diario se detuvo: %1'),
    '%1: %2 samples': ('%1: %2 Messwerte', '%1 : %2 mesures', '%1: %2 muestras'),
    ', %1 missed': (', %1 verpasst', ', %1 manquées', ', %1 perdidas'),
    '; a converter did not answer: its readings are no data': (
        '; ein Wandler hat nicht geantwortet: seine Werte sind keine Messdaten',
        ' ; un convertisseur n’a pas répondu : ses valeurs ne sont pas des mesures',
        '; un convertidor no respondió: sus lecturas no son datos'),
    'time (s)': ('Zeit (s)', 'temps (s)', 'tiempo (s)'),
    'No samples of that signal in the range.': ('Keine Messwerte dieses Signals im Bereich.',
                                                'Aucune mesure de ce signal dans la plage.',
                                                'No hay muestras de esa señal en el intervalo.'),
    '%1: n = %2, min %3, max %4, mean %5, standard deviation %6': (
        '%1: n = %2, Minimum %3, Maximum %4, Mittelwert %5, Standardabweichung %6',
        '%1 : n = %2, min %3, max %4, moyenne %5, écart type %6',
        '%1: n = %2, mín %3, máx %4, media %5, desviación típica %6'),
    'A line needs two or more points at different places.': (
        'Eine Gerade braucht zwei oder mehr Punkte an verschiedenen Stellen.',
        'Une droite a besoin de deux points ou plus à des endroits différents.',
        'Una recta necesita dos o más puntos en lugares distintos.'),
    'line fit': ('Ausgleichsgerade', 'droite ajustée', 'recta ajustada'),
    '%1: slope %2, intercept %3, R² = %4': ('%1: Steigung %2, Achsenabschnitt %3, R² = %4',
                                           '%1 : pente %2, ordonnée à l’origine %3, R² = %4',
                                           '%1: pendiente %2, ordenada en el origen %3, R² = %4'),
    'No exponential fits these samples.': ('Keine Exponentialfunktion passt zu diesen Messwerten.',
                                           'Aucune exponentielle ne correspond à ces mesures.',
                                           'Ninguna exponencial se ajusta a estas muestras.'),
    'exponential fit': ('angepasste Exponentialfunktion', 'exponentielle ajustée', 'exponencial ajustada'),
    '%1: time constant %2 s, towards %3, R² = %4': ('%1: Zeitkonstante %2 s, gegen %3, R² = %4',
                                                   '%1 : constante de temps %2 s, vers %3, R² = %4',
                                                   '%1: constante de tiempo %2 s, hacia %3, R² = %4'),
    'There is no run to export.': ('Es gibt keine Messreihe zum Exportieren.', 'Il n’y a pas de série à exporter.',
                                   'No hay ninguna serie que exportar.'),
    '%1: the recorder exports .csv, .xlsx, .png and .svg files': (
        '%1: der Recorder exportiert .csv-, .xlsx-, .png- und .svg-Dateien',
        '%1 : l’enregistreur exporte des fichiers .csv, .xlsx, .png et .svg',
        '%1: el registrador exporta archivos .csv, .xlsx, .png y .svg'),
    'Saved %1': ('%1 gespeichert', '%1 enregistré', '%1 guardado'),
    '%1: %2': ('%1: %2', '%1 : %2', '%1: %2'),
    '%1 cannot be opened: %2': ('%1 lässt sich nicht öffnen: %2', '%1 ne peut pas être ouvert : %2',
                                'No se puede abrir %1: %2'),
    'Save the runs before closing?': ('Messreihen vor dem Schließen speichern?',
                                      'Enregistrer les séries avant de fermer ?',
                                      '¿Guardar las series antes de cerrar?'),
    'Korvalab Recorder help': ('Hilfe zum Korvalab Recorder', 'Aide de Korvalab Recorder',
                               'Ayuda de Korvalab Recorder'),
    'Records, graphs and analyses the inputs of the Korvalab board.': (
        'Nimmt die Eingänge der Korvalab-Platine auf, zeigt sie als Diagramm und wertet sie aus.',
        'Enregistre, trace et analyse les entrées de la carte Korvalab.',
        'Graba, representa y analiza las entradas de la placa Korvalab.'),
}
# Texts with a number: one form, then the other (German, French, Spanish all have two).
N = {
    'The recorder ended last time before %n run(s) were saved. Take them back?': (
        ('Der Recorder wurde zuletzt beendet, bevor %n Messreihe gespeichert war. Zurückholen?',
         'Der Recorder wurde zuletzt beendet, bevor %n Messreihen gespeichert waren. Zurückholen?'),
        ('L’enregistreur s’est arrêté la dernière fois avant que %n série soit enregistrée. La reprendre ?',
         'L’enregistreur s’est arrêté la dernière fois avant que %n séries soient enregistrées. Les reprendre ?'),
        ('El registrador terminó la última vez antes de guardar %n serie. ¿Recuperarla?',
         'El registrador terminó la última vez antes de guardar %n series. ¿Recuperarlas?')),
}

LANGUAGES = {'de': 0, 'fr': 1, 'es': 2}


def fill(path: Path) -> list:
    column = LANGUAGES[path.stem.rsplit('_', 1)[1]]
    tree = ET.parse(path)
    missing = []
    for message in tree.iter('message'):
        source = message.find('source').text
        translation = message.find('translation')
        for child in list(translation):
            translation.remove(child)
        translation.attrib.pop('type', None)
        if message.get('numerus') == 'yes':
            if source not in N:
                missing.append(source)
                continue
            translation.text = None
            for form in N[source][column]:
                ET.SubElement(translation, 'numerusform').text = form
        elif source in T:
            translation.text = T[source][column]
        else:
            missing.append(source)
            translation.set('type', 'unfinished')
    tree.write(path, encoding='utf-8', xml_declaration=True)
    return missing


if __name__ == '__main__':
    here = Path(__file__).resolve().parent
    missing = set()
    for ts in sorted(here.glob('recorder_*.ts')):
        missing.update(fill(ts))
    for text in sorted(missing):
        print(f'fill.py: no translation of {text!r}', file=sys.stderr)
    sys.exit(1 if missing else 0)
