<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
    <message>
        <source>La camera non dà immagini: START non avvia una slide. Controllare il collegamento, o aprire un video con File → Apri video… (Ctrl+O).</source>
        <translation>The camera gives no pictures: START starts no slide. Check its connection, or open a video with File → Open videos… (Ctrl+O).</translation>
    </message>
    <message>
        <source>Nessuna camera collegata: START non avvia una slide. Aprire un video con File → Apri video… (Ctrl+O).</source>
        <translation>No camera connected: START starts no slide. Open a video with File → Open videos… (Ctrl+O).</translation>
    </message>
    <message>
        <source>Scrivere un PDF con grafici, tabella e statistiche delle slide, da stampare</source>
        <translation>Write a PDF with the slides&apos; plots, table and statistics, to print</translation>
    </message>
    <message>
        <source>Re&amp;port della sessione…</source>
        <translation>Session re&amp;port…</translation>
    </message>
    <message>
        <source>Solo i video nuovi</source>
        <translation>Only the new videos</translation>
    </message>
    <message>
        <source>Non aggiungere</source>
        <translation>Do not add</translation>
    </message>
    <message>
        <source>Aggiungi di nuovo</source>
        <translation>Add again</translation>
    </message>
    <message>
        <source>Aggiungerli di nuovo li conta due volte nelle statistiche.</source>
        <translation>Adding them again counts them twice in the statistics.</translation>
    </message>
    <message>
        <source>%1 video sono già nel grafico: %2.</source>
        <translation>%1 videos are on the plot already: %2.</translation>
    </message>
    <message>
        <source>Il video %1 è già nel grafico.</source>
        <translation>The video %1 is on the plot already.</translation>
    </message>
    <message>
        <source>&amp;Rotazione</source>
        <translation>&amp;Rotation</translation>
    </message>
    <message>
        <source>Mostrare sotto il grafico la legenda delle slide</source>
        <translation>Show the slides&apos; legend under the plot</translation>
    </message>
    <message>
        <source>Le&amp;genda del grafico</source>
        <translation>Plot le&amp;gend</translation>
    </message>
    <message>
        <source>&amp;Vista</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Riportare il grafico delle slide e la rotazione alla vista normale</source>
        <translation>Bring the slide plot and the rotation view back to their usual view</translation>
    </message>
    <message>
        <source>Adatta i &amp;grafici (Fit)</source>
        <translation>Fit the &amp;plots (Fit)</translation>
    </message>
    <message>
        <source>S&amp;lide</source>
        <translation>S&amp;lides</translation>
    </message>
    <message>
        <source>&amp;Adatta</source>
        <translation>&amp;Fit</translation>
    </message>
    <message>
        <source>Rotazione</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Salva grafico di rotazione…</source>
        <translation>Save rotation plot…</translation>
    </message>
    <message>
        <source>Tabella delle s&amp;lide</source>
        <translation>S&amp;lide table</translation>
    </message>
    <message>
        <source>Apri da&amp;ti…</source>
        <translation>Open da&amp;ta…</translation>
    </message>
    <message>
        <source>Caricare nel grafico le slide di un file CSV: esportazione, sessione o sorvane-analyze</source>
        <translation>Load the slides of a CSV file onto the plot: an export, a session or sorvane-analyze output</translation>
    </message>
    <message>
        <source>Sessioni rece&amp;nti</source>
        <translation>Rece&amp;nt sessions</translation>
    </message>
    <message>
        <source>&amp;Esci</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>Exit the application</translation>
    </message>
    <message>
        <source>&amp;Salva grafico</source>
        <translation>&amp;Save plot</translation>
    </message>
    <message>
        <source>Salvare grafico come immagine .png</source>
        <translation>Save the plot as a .png image</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Impossibile trovare una camera collegata.</source>
        <translation>No connected camera could be found.</translation>
    </message>
    <message>
        <source>Il numero massimo di camere gestibili é 4.
Solo le prime 4 sono gestibili.</source>
        <translation>At most 4 cameras can be handled.
Only the first 4 can be used.</translation>
    </message>
    <message>
        <source>&amp;Seleziona camera</source>
        <translation>&amp;Select camera</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>Riavviare il programma per poter utilizzare la nuova camera</source>
        <translation>Restart the program to use the new camera</translation>
    </message>
    <message>
        <source>Salva immagine con nome</source>
        <translation>Save image as</translation>
    </message>
    <message>
        <source>Immagini (*.png)</source>
        <translation>Images (*.png)</translation>
    </message>
    <message>
        <source>Impossibile salvare l&apos;immagine</source>
        <translation>Could not save the image</translation>
    </message>
    <message>
        <source>&amp;Impostazioni analisi…</source>
        <translation>Analysis &amp;settings…</translation>
    </message>
    <message>
        <source>Scala e colori del marcatore per le prossime slide</source>
        <translation>Marker scale and colours for the next slides</translation>
    </message>
    <message>
        <source>&amp;Formato…</source>
        <translation>&amp;Format…</translation>
    </message>
    <message>
        <source>Formato, dimensioni e frequenza della camera in uso</source>
        <translation>Pixel format, frame size and frame rate of the camera in use</translation>
    </message>
    <message>
        <source>camera %1</source>
        <translation>camera %1</translation>
    </message>
    <message>
        <source>&amp;Apri video…</source>
        <translation>&amp;Open videos…</translation>
    </message>
    <message>
        <source>Analizzare video registrati, una slide per file</source>
        <translation>Analyse recorded videos, one slide per file</translation>
    </message>
    <message>
        <source>Esporta &amp;dati…</source>
        <translation>Export &amp;data…</translation>
    </message>
    <message>
        <source>Scrivere i dati delle slide del grafico in un file CSV</source>
        <translation>Write the data of the plotted slides to a CSV file</translation>
    </message>
    <message>
        <source>Apri &amp;cartella sessioni</source>
        <translation>Open &amp;sessions folder</translation>
    </message>
    <message>
        <source>Aprire la cartella dei file di sessione</source>
        <translation>Open the folder of the session files</translation>
    </message>
    <message>
        <source>Apri video</source>
        <translation>Open videos</translation>
    </message>
    <message>
        <source>Video (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv *.3gp);;Tutti i file (*)</source>
        <translation>Videos (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv *.3gp);;All files (*)</translation>
    </message>
    <message>
        <source>Slide %1 · %2 · %3 · %4 punti</source>
        <translation>Slide %1 · %2 · %3 · %4 points</translation>
    </message>
    <message>
        <source>Esporta &amp;riepilogo…</source>
        <translation>Export &amp;summary…</translation>
    </message>
    <message>
        <source>Scrivere velocità, rotazione e direzione delle slide del grafico in un file CSV</source>
        <translation>Write the speed, turn and direction of the plotted slides to a CSV file</translation>
    </message>
    <message>
        <source>Re&amp;gistra le slide della camera</source>
        <translation>Re&amp;cord the camera&apos;s slides</translation>
    </message>
    <message>
        <source>Scrivere il video di ogni slide della camera nella cartella della sessione</source>
        <translation>Write the video of every camera slide in the session&apos;s folder</translation>
    </message>
    <message>
        <source>Registrazione fermata: meno di %1 MB liberi sul disco di %2. La slide continua senza video.</source>
        <translation>Recording stopped: less than %1 MB free on the disk of %2. The slide goes on without video.</translation>
    </message>
    <message>
        <source>Registrazione fermata: impossibile scrivere %1 (%2). La slide continua senza video.</source>
        <translation>Recording stopped: cannot write %1 (%2). The slide goes on without video.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Impossibile configurare nuova camera di default, hardware non esistente.</source>
        <translation>Cannot set the new default camera: the hardware does not exist.</translation>
    </message>
    <message>
        <source>Impossibile trovare camera collegata</source>
        <translation>Could not find a connected camera</translation>
    </message>
    <message>
        <source>La camera di default non é collegata</source>
        <translation>The default camera is not connected</translation>
    </message>
    <message>
        <source>Nessun punto tenuto: in %1 frame su %2 c&apos;erano macchie del colore del marcatore di circa %3 px², più grandi dell&apos;intervallo ammesso (%4–%5 px²). Provare la scala del marcatore %6 in File → Impostazioni analisi…</source>
        <translation>No point kept: %1 of %2 frames showed blobs of the marker&apos;s colour of about %3 px², larger than the accepted range (%4–%5 px²). Try the marker scale %6 in File → Analysis settings…</translation>
    </message>
    <message>
        <source>Nessun punto tenuto: in %1 frame su %2 c&apos;erano macchie del colore del marcatore di circa %3 px², più piccole dell&apos;intervallo ammesso (%4–%5 px²). Provare la scala del marcatore %6 in File → Impostazioni analisi…</source>
        <translation>No point kept: %1 of %2 frames showed blobs of the marker&apos;s colour of about %3 px², smaller than the accepted range (%4–%5 px²). Try the marker scale %6 in File → Analysis settings…</translation>
    </message>
    <message>
        <source>non è un dispositivo di acquisizione video</source>
        <translation>not a video capture device</translation>
    </message>
    <message>
        <source>La camera ha rifiutato il formato %1: resta il suo formato (%2).</source>
        <translation>The camera refused the format %1: it keeps its own format (%2).</translation>
    </message>
    <message>
        <source>La camera non offre più il formato memorizzato %1: resta il suo formato (%2).</source>
        <translation>The camera no longer offers the stored format %1: it keeps its own format (%2).</translation>
    </message>
    <message>
        <source>i frame non hanno tempi utilizzabili</source>
        <translation>the frames have no usable times</translation>
    </message>
    <message>
        <source>la pietra è tagliata dal bordo dell&apos;immagine in più del %1% dei punti</source>
        <translation>the stone was cut by the picture&apos;s edge in more than %1% of the records</translation>
    </message>
    <message>
        <source>la pietra ha girato di %1°, meno dei %2° necessari</source>
        <translation>the stone turned %1°, less than the %2° needed</translation>
    </message>
    <message>
        <source>tonalità del marcatore</source>
        <translation>marker hue</translation>
    </message>
    <message>
        <source>luminosità del marcatore</source>
        <translation>marker lightness</translation>
    </message>
    <message>
        <source>saturazione del marcatore</source>
        <translation>marker saturation</translation>
    </message>
    <message>
        <source>tonalità della pietra</source>
        <translation>stone hue</translation>
    </message>
    <message>
        <source>luminosità della pietra</source>
        <translation>stone lightness</translation>
    </message>
    <message>
        <source>saturazione della pietra</source>
        <translation>stone saturation</translation>
    </message>
    <message>
        <source>tonalità</source>
        <translation>hue</translation>
    </message>
    <message>
        <source>luminosità</source>
        <translation>lightness</translation>
    </message>
    <message>
        <source>saturazione</source>
        <translation>saturation</translation>
    </message>
    <message>
        <source>%1 %2 (intervallo %3)</source>
        <translation>%1 %2 (range %3)</translation>
    </message>
    <message>
        <source> Provare in File → Impostazioni analisi…: %1.</source>
        <translation> Try in File → Analysis settings…: %1.</translation>
    </message>
    <message>
        <source>Nessun marcatore trovato in %1 frame</source>
        <translation>No marker found in %1 frames</translation>
    </message>
    <message>
        <source>Nessun marcatore trovato in %1 frame, ma in %2 dei %3 frame esaminati c&apos;era una macchia della sua misura appena fuori dai suoi colori: %4.</source>
        <translation>No marker found in %1 frames, but %2 of the %3 frames examined showed a blob of its size just outside its colours: %4.</translation>
    </message>
    <message>
        <source> Accanto, la pietra: %1.</source>
        <translation> Beside it, the stone: %1.</translation>
    </message>
    <message>
        <source>Nessun punto tenuto: marcatore trovato in %1 frame su %2, ma nessun bordo della pietra sulla sua riga in %3 frame.</source>
        <translation>No point kept: a marker was found in %1 of %2 frames, but no stone edges on its row in %3 frames.</translation>
    </message>
    <message>
        <source> Accanto al marcatore, la pietra: %1.</source>
        <translation> Beside the marker, the stone: %1.</translation>
    </message>
    <message>
        <source> Il marcatore: %1.</source>
        <translation> The marker: %1.</translation>
    </message>
    <message>
        <source>Nessun punto tenuto su %1 frame: ogni marcatore è stato scartato o la pietra era larga %2 pixel o meno</source>
        <translation>No point kept of %1 frames: every marker was rejected or its stone was %2 pixels wide or less</translation>
    </message>
    <message>
        <source>Uso: Sorvane [--] [VIDEO...]
     Sorvane --camera CAMERA [--auto]
Misura le slide di una pietra da curling con la camera, o dai video registrati dati, una slide per file.
  --camera CAMERA  la camera da usare: il suo numero (0, 1, ...) o l&apos;indirizzo di una telecamera di rete (http://, https://, rtsp://, udp://)
  --auto           slide automatiche: ogni pietra che entra nell&apos;inquadratura è una slide, finché il programma è chiuso
  -h, --help       mostra questo aiuto
  --version        mostra la versione
</source>
        <translation>Usage: Sorvane [--] [VIDEO...]
       Sorvane --camera CAMERA [--auto]
Measures the slides of a curling stone with the camera, or from the recorded videos given, one slide per file.
  --camera CAMERA  the camera to use: its number (0, 1, ...) or the address of a network camera (http://, https://, rtsp://, udp://)
  --auto           hands-free slides: every stone that comes into the picture is a slide, until the program is closed
  -h, --help       show this help
  --version        show the version
</translation>
    </message>
    <message>
        <source>il video non ha tempi dei frame: contati a %1 fps</source>
        <translation>the video has no frame times: counted at %1 fps</translation>
    </message>
    <message>
        <source>l&apos;angolo della camera non si può misurare su questa slide: cifre per una camera che guarda dall&apos;alto</source>
        <translation>the camera&apos;s angle cannot be measured on this slide: figures for a camera looking straight down</translation>
    </message>
    <message>
        <source>la pietra si è fermata nell&apos;immagine: cifre fino all&apos;arresto</source>
        <translation>the stone stopped in the picture: figures up to its stop</translation>
    </message>
    <message>
        <source>velocità incerta (±%1 m/s)</source>
        <translation>speed uncertain (±%1 m/s)</translation>
    </message>
    <message>
        <source>rallentamento incerto (±%1 m/s²)</source>
        <translation>slowing uncertain (±%1 m/s²)</translation>
    </message>
    <message>
        <source>rotazione incerta (±%1°/s)</source>
        <translation>turn rate uncertain (±%1°/s)</translation>
    </message>
    <message>
        <source>meno di %1 punti con il marker trovato lontano dal bordo dell&apos;immagine</source>
        <translation>fewer than %1 records with their marker found clear of the picture&apos;s edge</translation>
    </message>
    <message>
        <source>il calcolo del moto non arriva a una soluzione</source>
        <translation>the motion fit does not converge</translation>
    </message>
    <message>
        <source>la pietra cambia dimensione lungo il percorso (%1%): la camera vede il ghiaccio in prospettiva; va messa più in alto, guardando dall&apos;alto</source>
        <translation>the stone&apos;s size changes along its path (%1%): the camera sees the ice in perspective; set it higher, looking straight down</translation>
    </message>
    <message>
        <source>la pietra si è fermata nell&apos;immagine e restano troppo pochi punti del suo moto</source>
        <translation>the stone stopped in the picture, leaving too few records of its motion</translation>
    </message>
    <message>
        <source>i punti non seguono il moto di una pietra (scarto %1 px): marker o bordi trovati male?</source>
        <translation>the records do not follow a stone&apos;s motion (residual %1 px): markers or edges found wrongly?</translation>
    </message>
    <message>
        <source>velocità e rotazione incerte (±%1 m/s, ±%2°/s): slide troppo breve o con pochi punti</source>
        <translation>speed and turn rate uncertain (±%1 m/s, ±%2°/s): a short slide or few records</translation>
    </message>
    <message>
        <source>i punti si spiegano altrettanto bene con una rotazione nel verso opposto: troppo pochi punti o un arco troppo breve</source>
        <translation>the records fit a turn the other way about as well: too few records or too short an arc</translation>
    </message>
    <message>
        <source>il computer leggeva la camera in ritardo: i tempi sono quelli della lettura, velocità e rotazione possono risultare più basse del vero</source>
        <translation>the computer read the camera late: the times are those of the reading, and the speed and turn rate may read lower than they were</translation>
    </message>
</context>
<context>
    <name>AnalysisSettingsDialog</name>
    <message>
        <source>Impostazioni analisi</source>
        <translation>Analysis settings</translation>
    </message>
    <message>
        <source>Le nuove impostazioni valgono dalla prossima slide. La scala del marcatore dice quante volte il marcatore appare più largo di quello di un&apos;immagine 640×480 (per esempio 2,2 in 1920×1080). Il diametro della pietra (0,291 m per una pietra regolamentare) è il metro con cui si misura la velocità.</source>
        <translation>New settings apply from the next slide. The marker scale says how many times wider the marker appears than in a 640×480 picture (for example 2.2 at 1920×1080). The stone&apos;s diameter (0.291 m for a regulation stone) is the ruler the speed is measured with.</translation>
    </message>
    <message>
        <source>Scala del marcatore</source>
        <translation>Marker scale</translation>
    </message>
    <message>
        <source>Tonalità del marcatore (0–180)</source>
        <translation>Marker hue (0–180)</translation>
    </message>
    <message>
        <source>Luminosità del marcatore (0–255)</source>
        <translation>Marker lightness (0–255)</translation>
    </message>
    <message>
        <source>Saturazione del marcatore (0–255)</source>
        <translation>Marker saturation (0–255)</translation>
    </message>
    <message>
        <source>Valori predefiniti</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>Macchie accettate da %1 a %2 px²; bordi cercati da %3 px dal marcatore</source>
        <translation>Blobs accepted from %1 to %2 px²; edges searched from %3 px beside the marker</translation>
    </message>
    <message>
        <source>Ogni intervallo deve andare da un minimo a un massimo non più piccolo.</source>
        <translation>Each range must go from a minimum to a maximum that is not smaller.</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>Impossibile salvare le impostazioni dell&apos;analisi: restano in uso fino alla chiusura del programma.</source>
        <translation>Could not save the analysis settings: they stay in use until the program closes.</translation>
    </message>
    <message>
        <source>Diametro della pietra</source>
        <translation>Stone diameter</translation>
    </message>
    <message>
        <source>Tonalità della pietra (0–180)</source>
        <translation>Stone hue (0–180)</translation>
    </message>
    <message>
        <source>Luminosità della pietra (0–255)</source>
        <translation>Stone lightness (0–255)</translation>
    </message>
    <message>
        <source>Saturazione della pietra (0–255)</source>
        <translation>Stone saturation (0–255)</translation>
    </message>
</context>
<context>
    <name>CameraFormatDialog</name>
    <message>
        <source>Formato della camera</source>
        <translation>Camera format</translation>
    </message>
    <message>
        <source>Camera: %1</source>
        <translation>Camera: %1</translation>
    </message>
    <message>
        <source>In uso: %1</source>
        <translation>In use: %1</translation>
    </message>
    <message>
        <source>In uso: non noto</source>
        <translation>In use: not known</translation>
    </message>
    <message>
        <source>Predefinito della camera (nessuna impostazione)</source>
        <translation>Camera default (nothing set)</translation>
    </message>
    <message>
        <source>La camera non offre più il formato memorizzato %1.</source>
        <translation>The camera no longer offers the stored format %1.</translation>
    </message>
    <message>
        <source>Il formato scelto viene chiesto alla camera subito, o alla fine della slide in corso.</source>
        <translation>The chosen format is asked of the camera at once, or at the end of the slide under way.</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>Impossibile leggere i formati della camera %1: %2</source>
        <translation>Could not read the formats of camera %1: %2</translation>
    </message>
    <message>
        <source>Impossibile salvare il formato scelto: la camera resta nel formato in uso.</source>
        <translation>Could not save the chosen format: the camera stays in the format in use.</translation>
    </message>
</context>
<context>
    <name>ProblemList</name>
    <message>
        <source>Problemi con i video</source>
        <translation>Problems with videos</translation>
    </message>
    <message>
        <source>Chiudi</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Togliere i problemi dall&apos;elenco</source>
        <translation>Remove the problems from the list</translation>
    </message>
    <message>
        <source>Video %1: %2</source>
        <translation>Video %1: %2</translation>
    </message>
    <message>
        <source>Video %1: danneggiato, decodifica fermata a %2 s di %3 s (frame %4) dentro il file. La slide tiene i frame letti.</source>
        <translation>Video %1: damaged, decoding stopped at %2 s of %3 s (frame %4) inside the file. The slide keeps the frames read.</translation>
    </message>
    <message>
        <source>Video %1: troncato, il file finisce dopo %2 dei %3 byte dichiarati; decodifica fermata a %4 s di %5 s (frame %6). La slide tiene i frame letti.</source>
        <translation>Video %1: truncated, the file ends after %2 of the %3 bytes it declares; decoding stopped at %4 s of %5 s (frame %6). The slide keeps the frames read.</translation>
    </message>
    <message>
        <source>il file non esiste</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>il file non si può leggere</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>il file è vuoto</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>il video è danneggiato: la slide tiene i frame letti fino al guasto</source>
        <translation>the video is damaged: the slide keeps the frames read up to the fault</translation>
    </message>
    <message>
        <source>nessun frame leggibile</source>
        <translation>no frame could be read</translation>
    </message>
    <message>
        <source>non è un video</source>
        <translation>it is not a video</translation>
    </message>
    <message>
        <source>è una cartella, non un video</source>
        <translation>it is a folder, not a video</translation>
    </message>
    <message>
        <source>Video %1: troncato, il file finisce dopo %2 dei %3 byte dichiarati; nessun frame leggibile.</source>
        <translation>Video %1: truncated, the file ends after %2 of the %3 bytes declared; no frame could be read.</translation>
    </message>
</context>
<context>
    <name>SlideModel</name>
    <message>
        <source>Commento</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Tiro</source>
        <translation>Shot</translation>
    </message>
    <message>
        <source>Giocatore</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Il riferimento gira nell&apos;altro verso: le rotazioni non si confrontano</source>
        <translation>The reference turns the other way: the turn rates are not compared</translation>
    </message>
    <message>
        <source>altro verso</source>
        <translation>other way</translation>
    </message>
    <message>
        <source>tempi non validi</source>
        <translation>times not valid</translation>
    </message>
    <message>
        <source>troppo pochi punti</source>
        <translation>too few points</translation>
    </message>
    <message>
        <source>pietra tagliata dal bordo dell&apos;immagine</source>
        <translation>stone cut by the picture&apos;s edge</translation>
    </message>
    <message>
        <source>moto non trovato</source>
        <translation>no motion found</translation>
    </message>
    <message>
        <source>rotazione troppo piccola</source>
        <translation>too little turn</translation>
    </message>
    <message>
        <source>cifre incerte: slide troppo corta</source>
        <translation>figures uncertain: slide too short</translation>
    </message>
    <message>
        <source>Slide %1</source>
        <translation>Slide %1</translation>
    </message>
    <message>
        <source>nessun punto</source>
        <translation>no points</translation>
    </message>
    <message>
        <source>senza tempi: velocità e rotazione al secondo mancano</source>
        <translation>no times: speed and turn rate missing</translation>
    </message>
    <message>
        <source>rif.</source>
        <translation>ref.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 m/s</source>
        <translation>%1 m/s</translation>
    </message>
    <message>
        <source>%1°/s</source>
        <translation>%1°/s</translation>
    </message>
    <message>
        <source>orario</source>
        <translation>clockwise</translation>
    </message>
    <message>
        <source>antiorario</source>
        <translation>counter-clockwise</translation>
    </message>
    <message>
        <source>Curva mostrata nel grafico</source>
        <translation>Curve shown on the plot</translation>
    </message>
    <message>
        <source>Vis.</source>
        <translation>Shown</translation>
    </message>
    <message>
        <source>Colore</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Sorgente</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Inizio</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Punti</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Velocità</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Rotazione</source>
        <translation>Turn rate</translation>
    </message>
    <message>
        <source>Verso</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Giri</source>
        <translation>Turns</translation>
    </message>
    <message>
        <source>Nota</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>pietra vista in prospettiva</source>
        <translation>stone seen in perspective</translation>
    </message>
    <message>
        <source>pietra ferma: pochi punti del moto</source>
        <translation>stone at rest: few records of its motion</translation>
    </message>
    <message>
        <source>i punti non seguono una pietra</source>
        <translation>records do not follow a stone</translation>
    </message>
    <message>
        <source>tempi a frequenza nominale</source>
        <translation>times at the nominal rate</translation>
    </message>
    <message>
        <source>pietra ferma nell&apos;immagine</source>
        <translation>stone stopped in the picture</translation>
    </message>
    <message>
        <source>velocità incerta</source>
        <translation>speed uncertain</translation>
    </message>
    <message>
        <source>attrito incerto</source>
        <translation>friction uncertain</translation>
    </message>
    <message>
        <source>rotazione incerta</source>
        <translation>turn rate uncertain</translation>
    </message>
    <message>
        <source>%1 (%2→%3)</source>
        <translation>%1 (%2→%3)</translation>
    </message>
    <message>
        <source>Attrito</source>
        <translation>Friction</translation>
    </message>
    <message>
        <source>Velocità a metà slide %1 ± %2 m/s</source>
        <translation>Speed at mid-slide %1 ± %2 m/s</translation>
    </message>
    <message>
        <source>entrata %1 m/s, uscita %2 m/s</source>
        <translation>in %1 m/s, out %2 m/s</translation>
    </message>
    <message>
        <source>Attrito %1 ± %2: decelerazione %3 ± %4 m/s²</source>
        <translation>Friction %1 ± %2: deceleration %3 ± %4 m/s²</translation>
    </message>
    <message>
        <source>Rotazione a metà slide %1 ± %2°/s</source>
        <translation>Turn rate at mid-slide %1 ± %2°/s</translation>
    </message>
    <message>
        <source>camera inclinata: altezza/larghezza della pietra %1</source>
        <translation>camera tilted: the stone&apos;s height over width %1</translation>
    </message>
    <message>
        <source>verso della rotazione incerto</source>
        <translation>way of turning uncertain</translation>
    </message>
    <message>
        <source>camera letta in ritardo</source>
        <translation>camera read late</translation>
    </message>
</context>
<context>
    <name>SlideTableDock</name>
    <message>
        <source>Senza giocatore</source>
        <translation>No player</translation>
    </message>
    <message>
        <source>Tutti i giocatori</source>
        <translation>All players</translation>
    </message>
    <message>
        <source>%1: il video è ora %2; nella stessa cartella anche quelli di altre %3 slide</source>
        <translation>%1: the video is now %2; in the same folder also those of %3 more slides</translation>
    </message>
    <message>
        <source>%1: il video è ora %2</source>
        <translation>%1: the video is now %2</translation>
    </message>
    <message>
        <source>Video (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv *.3gp);;Tutti i file (*)</source>
        <translation>Videos (*.mp4 *.MP4 *.mov *.MOV *.m4v *.avi *.AVI *.mkv *.webm *.mpg *.mpeg *.wmv *.3gp);;All files (*)</translation>
    </message>
    <message>
        <source>Trova il video di %1</source>
        <translation>Find the video of %1</translation>
    </message>
    <message>
        <source>Dire dove si trova ora il video della slide, se è stato spostato</source>
        <translation>Tell where the slide&apos;s video is now, if it was moved</translation>
    </message>
    <message>
        <source>&amp;Trova il video…</source>
        <translation>&amp;Find the video…</translation>
    </message>
    <message>
        <source>Ra&amp;ggruppa:</source>
        <translation>&amp;Group:</translation>
    </message>
    <message>
        <source>&amp;Mostra:</source>
        <translation>S&amp;how:</translation>
    </message>
    <message>
        <source>Per giocatore e verso</source>
        <translation>By player and way</translation>
    </message>
    <message>
        <source>Per verso</source>
        <translation>By way of turning</translation>
    </message>
    <message>
        <source>Per giocatore</source>
        <translation>By player</translation>
    </message>
    <message>
        <source>Nessun gruppo</source>
        <translation>No groups</translation>
    </message>
    <message>
        <source>verso ignoto</source>
        <translation>way unknown</translation>
    </message>
    <message>
        <source>antiorario</source>
        <translation>counter-clockwise</translation>
    </message>
    <message>
        <source>orario</source>
        <translation>clockwise</translation>
    </message>
    <message>
        <source>Tutti i versi</source>
        <translation>Both ways</translation>
    </message>
    <message>
        <source>eliminazione di %1 slide</source>
        <translation>deletion of %1 slides</translation>
    </message>
    <message>
        <source>%1 –</source>
        <translation>%1 –</translation>
    </message>
    <message>
        <source>%1 %2%3</source>
        <translation>%1 %2%3</translation>
    </message>
    <message>
        <source>%1 %2 ± %3%4 (%5–%6)</source>
        <translation>%1 %2 ± %3%4 (%5–%6)</translation>
    </message>
    <message>
        <source> su %1</source>
        <translation> of %1</translation>
    </message>
    <message>
        <source>Slide</source>
        <translation>Slides</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>&amp;Elimina</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Rinomina</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>Usa come ri&amp;ferimento</source>
        <translation>Use as re&amp;ference</translation>
    </message>
    <message>
        <source>&amp;Nessun riferimento</source>
        <translation>&amp;No reference</translation>
    </message>
    <message>
        <source>Nessuna slide nel grafico</source>
        <translation>No slides on the plot</translation>
    </message>
    <message>
        <source>Nessuna slide mostrata</source>
        <translation>No slides shown</translation>
    </message>
    <message>
        <source>n = %1</source>
        <translation>n = %1</translation>
    </message>
    <message>
        <source>velocità</source>
        <translation>speed</translation>
    </message>
    <message>
        <source> m/s</source>
        <translation> m/s</translation>
    </message>
    <message>
        <source>rotazione</source>
        <translation>turn rate</translation>
    </message>
    <message>
        <source>°/s</source>
        <translation>°/s</translation>
    </message>
    <message>
        <source>giri</source>
        <translation>turns</translation>
    </message>
    <message>
        <source>Ri&amp;vedi</source>
        <translation>Re&amp;view</translation>
    </message>
    <message>
        <source>Rivedere la slide fotogramma per fotogramma</source>
        <translation>Review the slide frame by frame</translation>
    </message>
    <message>
        <source>Ri&amp;analizza con le impostazioni attuali</source>
        <translation>Re-&amp;analyse with the current settings</translation>
    </message>
    <message>
        <source>Misurare di nuovo il video della slide, come una nuova slide</source>
        <translation>Measure the slide&apos;s video again, as a new slide</translation>
    </message>
</context>
<context>
    <name>SlidePlotSync</name>
    <message>
        <source>%1 m/s · %2°/s %3</source>
        <translation>%1 m/s · %2°/s %3</translation>
    </message>
    <message>
        <source>%1 punti</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1°/s %2</source>
        <translation>%1°/s %2</translation>
    </message>
    <message>
        <source>orario</source>
        <translation>clockwise</translation>
    </message>
    <message>
        <source>antiorario</source>
        <translation>counter-clockwise</translation>
    </message>
</context>
<context>
    <name>SlideFileOpener</name>
    <message>
        <source>Solo le slide nuove</source>
        <translation>Only the new slides</translation>
    </message>
    <message>
        <source>Non aggiungere</source>
        <translation>Do not add</translation>
    </message>
    <message>
        <source>Aggiungi di nuovo</source>
        <translation>Add again</translation>
    </message>
    <message>
        <source>Aggiungerle di nuovo le conta due volte nelle statistiche.</source>
        <translation>Adding them again counts them twice in the statistics.</translation>
    </message>
    <message>
        <source>%1 delle %2 slide di %3 sono già nel grafico.</source>
        <translation>%1 of the %2 slides of %3 are on the plot already.</translation>
    </message>
    <message>
        <source>Le %1 slide di %2 sono già nel grafico.</source>
        <translation>The %1 slides of %2 are on the plot already.</translation>
    </message>
    <message>
        <source>nella colonna %1 non c&apos;è 0 o 1</source>
        <translation>column %1 holds neither 0 nor 1</translation>
    </message>
    <message>
        <source>Impossibile leggere %1:
%2</source>
        <translation>Cannot read %1:
%2</translation>
    </message>
    <message>
        <source>%1 non è un file.</source>
        <translation>%1 is not a file.</translation>
    </message>
    <message>
        <source>%1 è troppo grande: si aprono file fino a %2 MB.</source>
        <translation>%1 is too large: files up to %2 MB are opened.</translation>
    </message>
    <message>
        <source>%1 è vuoto: manca la riga d&apos;intestazione.</source>
        <translation>%1 is empty: the header line is missing.</translation>
    </message>
    <message>
        <source>la riga è più lunga di %1 byte</source>
        <translation>the line is longer than %1 bytes</translation>
    </message>
    <message>
        <source>virgolette non chiuse o fuori posto</source>
        <translation>quotes not closed or out of place</translation>
    </message>
    <message>
        <source>l&apos;intestazione non è testo UTF-8</source>
        <translation>the header is not UTF-8 text</translation>
    </message>
    <message>
        <source>la colonna %1 non è testo UTF-8</source>
        <translation>column %1 is not UTF-8 text</translation>
    </message>
    <message>
        <source>manca la colonna %1</source>
        <translation>column %1 is missing</translation>
    </message>
    <message>
        <source>la colonna %1 compare due volte</source>
        <translation>column %1 appears twice</translation>
    </message>
    <message>
        <source>%1 campi invece di %2</source>
        <translation>%1 fields instead of %2</translation>
    </message>
    <message>
        <source>nella colonna %1 non c&apos;è un numero valido</source>
        <translation>column %1 does not hold a valid number</translation>
    </message>
    <message>
        <source>nella colonna %1 non c&apos;è un&apos;ora valida</source>
        <translation>column %1 does not hold a valid time</translation>
    </message>
    <message>
        <source>le righe di una slide non sono tutte di seguito</source>
        <translation>a slide&apos;s rows do not follow one another</translation>
    </message>
    <message>
        <source>la colonna %1 cambia all&apos;interno di una slide</source>
        <translation>column %1 changes within a slide</translation>
    </message>
    <message>
        <source>la colonna %1 è vuota solo in alcune righe della slide</source>
        <translation>column %1 is empty on some of the slide&apos;s rows only</translation>
    </message>
    <message>
        <source>più di %1 slide</source>
        <translation>more than %1 slides</translation>
    </message>
    <message>
        <source>Impossibile caricare %1, riga %2: %3.</source>
        <translation>Cannot load %1, line %2: %3.</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>Nessuna slide è stata caricata.</source>
        <translation>No slide was loaded.</translation>
    </message>
    <message>
        <source>%1 non contiene slide.</source>
        <translation>%1 holds no slides.</translation>
    </message>
    <message>
        <source>camera</source>
        <translation>camera</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Caricamento di %1…</source>
        <translation>Loading %1…</translation>
    </message>
</context>
<context>
    <name>RotationView</name>
    <message>
        <source>Tempo (s)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>Angolo (°)</source>
        <translation>Angle (°)</translation>
    </message>
    <message>
        <source>Nessuna slide mostrata con tempi e angoli</source>
        <translation>No slide shown with times and angles</translation>
    </message>
</context>
<context>
    <name>ReviewPanel</name>
    <message>
        <source> · Caricamento…</source>
        <translation> · loading…</translation>
    </message>
    <message>
        <source>Caricamento…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>Torna alla camera</source>
        <translation>Back to the camera</translation>
    </message>
    <message>
        <source>Frame %1 di %2 · punto %3</source>
        <translation>Frame %1 of %2 · point %3</translation>
    </message>
    <message>
        <source>Frame %1 di %2 · nessun punto</source>
        <translation>Frame %1 of %2 · no point</translation>
    </message>
</context>
<context>
    <name>CaptureMeter</name>
    <message>
        <source>%1×%2</source>
        <translation>%1×%2</translation>
    </message>
    <message>
        <source>%1×%2 · %3 fps</source>
        <translation>%1×%2 · %3 fps</translation>
    </message>
    <message>
        <source>Nessuna camera collegata</source>
        <translation>No camera connected</translation>
    </message>
    <message>
        <source>Nessuna immagine</source>
        <translation>No picture</translation>
    </message>
</context>
<context>
    <name>ReviewControl</name>
    <message>
        <source>%1: da rivedere quando la slide in corso è finita</source>
        <translation>%1: to be reviewed once the slide under way has ended</translation>
    </message>
    <message>
        <source>%1: il video %2 non c&apos;è più</source>
        <translation>%1: the video %2 is gone</translation>
    </message>
    <message>
        <source>%1: il video %2 non si può leggere</source>
        <translation>%1: the video %2 cannot be read</translation>
    </message>
    <message>
        <source>%1: la slide non ha un video</source>
        <translation>%1: the slide has no video</translation>
    </message>
</context>
<context>
    <name>SessionWarning</name>
    <message>
        <source>File di sessione non scritto: %1</source>
        <translation>Session file not written: %1</translation>
    </message>
    <message>
        <source>Impossibile scrivere il file di sessione %1: %2</source>
        <translation>Could not write the session file %1: %2</translation>
    </message>
</context>
<context>
    <name>SlideFileActions</name>
    <message>
        <source>%1 · %2 slide · %3</source>
        <translation>%1 · %2 slides · %3</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>%1 (non c&apos;è più)</source>
        <translation>%1 (no longer there)</translation>
    </message>
    <message>
        <source>Apri dati</source>
        <translation>Open data</translation>
    </message>
    <message>
        <source>Dati CSV (*.csv *.CSV);;Tutti i file (*)</source>
        <translation>CSV data (*.csv *.CSV);;All files (*)</translation>
    </message>
    <message>
        <source>Dati CSV (*.csv)</source>
        <translation>CSV data (*.csv)</translation>
    </message>
    <message>
        <source>Esporta dati</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>Esporta riepilogo</source>
        <translation>Export summary</translation>
    </message>
    <message>
        <source>Impossibile aprire la cartella %1</source>
        <translation>Could not open the folder %1</translation>
    </message>
    <message>
        <source>Impossibile esportare i dati in %1:
%2</source>
        <translation>Could not export the data to %1:
%2</translation>
    </message>
    <message>
        <source>Impossibile esportare il riepilogo in %1:
%2</source>
        <translation>Could not export the summary to %1:
%2</translation>
    </message>
    <message>
        <source>Nessuna sessione recente</source>
        <translation>No recent sessions</translation>
    </message>
    <message>
        <source>Nessuna slide nel grafico: non c&apos;è niente da riepilogare.</source>
        <translation>No slide on the plot: there is nothing to sum up.</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
</context>
<context>
    <name>SlideMeter</name>
    <message>
        <source>%1 · nessuna misura del moto: %2</source>
        <translation>%1 · no motion figures: %2</translation>
    </message>
    <message>
        <source>Nessun marcatore trovato in %1 frame</source>
        <translation>No marker found in %1 frames</translation>
    </message>
    <message>
        <source>Slide %1 · frame %2 · %3 punti · %4 fps</source>
        <translation>Slide %1 · frame %2 · %3 points · %4 fps</translation>
    </message>
    <message>
        <source>Slide %1: %2 punti tenuti su %3 frame analizzati</source>
        <translation>Slide %1: %2 points kept of %3 frames analysed</translation>
    </message>
    <message>
        <source>%1 frame scartati</source>
        <translation>%1 frames dropped</translation>
    </message>
</context>
<context>
    <name>NetworkCameraDialog</name>
    <message>
        <source>Telecamera di rete</source>
        <translation>Network camera</translation>
    </message>
    <message>
        <source>&amp;Indirizzo della telecamera:</source>
        <translation>Camera &amp;address:</translation>
    </message>
    <message>
        <source>Per esempio http://192.168.1.20:8080/video (un telefono o una telecamera IP), rtsp://192.168.1.21:554/stream o udp://@:1234.</source>
        <translation>For example http://192.168.1.20:8080/video (a phone or an IP camera), rtsp://192.168.1.21:554/stream or udp://@:1234.</translation>
    </message>
    <message>
        <source>&amp;Collega</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>indirizzo sconosciuto o non raggiungibile: controllare il nome o il numero della telecamera e la rete</source>
        <translation>unknown or unreachable address: check the camera&apos;s name or number and the network</translation>
    </message>
    <message>
        <source>nessuna telecamera risponde a questo indirizzo e porta</source>
        <translation>no camera answers at this address and port</translation>
    </message>
    <message>
        <source>nessuna risposta entro %1 s</source>
        <translation>no answer within %1 s</translation>
    </message>
    <message>
        <source>la telecamera non conosce questo percorso (errore 404): controllare la parte dopo il numero della porta</source>
        <translation>the camera does not know this path (error 404): check the part after the port number</translation>
    </message>
    <message>
        <source>servono nome utente e password (http://utente:password@…)</source>
        <translation>a user name and password are needed (http://user:password@…)</translation>
    </message>
    <message>
        <source>la telecamera ha risposto con un errore</source>
        <translation>the camera answered with an error</translation>
    </message>
    <message>
        <source>risponde, ma non invia un video leggibile</source>
        <translation>it answers, but sends no video that can be read</translation>
    </message>
    <message>
        <source>la telecamera ha chiuso la connessione</source>
        <translation>the camera closed the connection</translation>
    </message>
    <message>
        <source>errore di lettura del video</source>
        <translation>error reading the video</translation>
    </message>
    <message>
        <source>«%1» non è l&apos;indirizzo di una telecamera di rete: deve iniziare con http://, https://, rtsp:// o udp:// e nominare la telecamera.</source>
        <translation>“%1” is not a network camera&apos;s address: it must start with http://, https://, rtsp:// or udp:// and name the camera.</translation>
    </message>
    <message>
        <source>Collegamento a %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>Impossibile collegare %1: %2.</source>
        <translation>Cannot connect to %1: %2.</translation>
    </message>
</context>
<context>
    <name>NetworkCameraActions</name>
    <message>
        <source>Telecamera di &amp;rete…</source>
        <translation>Network ca&amp;mera…</translation>
    </message>
    <message>
        <source>Usare una telecamera in rete (un telefono o una telecamera IP) dal suo indirizzo</source>
        <translation>Use a camera on the network (a phone or an IP camera) by its address</translation>
    </message>
    <message>
        <source>Slide &amp;automatiche</source>
        <translation>&amp;Hands-free slides</translation>
    </message>
    <message>
        <source>Iniziare una slide quando la pietra entra nell&apos;inquadratura e finirla quando ne esce; START e STOP funzionano sempre</source>
        <translation>Start a slide when the stone comes into the picture and end it when it leaves; START and STOP always work</translation>
    </message>
    <message>
        <source>Impossibile memorizzare %1 come camera predefinita.</source>
        <translation>Cannot store %1 as the default camera.</translation>
    </message>
    <message>
        <source>Telecamera di rete %1 in uso.</source>
        <translation>Network camera %1 in use.</translation>
    </message>
</context>
<context>
    <name>NetworkCameraMeter</name>
    <message>
        <source>Collegamento a %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>Telecamera di rete %1 persa (%2): nuovo tentativo ogni %3 s</source>
        <translation>Network camera %1 lost (%2): trying again every %3 s</translation>
    </message>
    <message>
        <source>Telecamera di rete %1 non raggiungibile (%2): nuovo tentativo ogni %3 s</source>
        <translation>Network camera %1 unreachable (%2): trying again every %3 s</translation>
    </message>
    <message>
        <source>Telecamera di rete %1 di nuovo collegata.</source>
        <translation>Network camera %1 connected again.</translation>
    </message>
</context>
<context>
    <name>HandsFreeMeter</name>
    <message>
        <source>Slide automatiche: in attesa che l&apos;inquadratura sia libera…</source>
        <translation>Hands-free slides: waiting for a clear picture…</translation>
    </message>
    <message>
        <source>In attesa della pietra…</source>
        <translation>Waiting for the stone…</translation>
    </message>
    <message>
        <source>Slide automatica in corso</source>
        <translation>Hands-free slide under way</translation>
    </message>
</context>
<context>
    <name>IceKeys</name>
    <message>
        <source>Come il pulsante START/STOP</source>
        <translation>As the START/STOP button does</translation>
    </message>
    <message>
        <source>&amp;Avvia o ferma la slide (START/STOP)</source>
        <translation>&amp;Start or stop the slide (START/STOP)</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>Rimettere la tabella sotto il grafico e la rotazione accanto alla tabella</source>
        <translation>Put the table back under the plot and the rotation view beside the table</translation>
    </message>
    <message>
        <source>Ripristina la &amp;disposizione</source>
        <translation>Restore the &amp;layout</translation>
    </message>
</context>
<context>
    <name>SlideCommands</name>
    <message>
        <source>%1 slide tolte: Ctrl+Z le riporta</source>
        <translation>%1 slides taken off: Ctrl+Z brings them back</translation>
    </message>
    <message>
        <source>Togli le slide</source>
        <translation>Take the slides off</translation>
    </message>
    <message>
        <source>Il file di sessione le conserva, e Ctrl+Z (Annulla) le riporta nel grafico.</source>
        <translation>The session file keeps them, and Ctrl+Z (Undo) brings them back onto the plot.</translation>
    </message>
    <message>
        <source>Togliere tutte le %1 slide dal grafico e dalla tabella?</source>
        <translation>Take all %1 slides off the plot and the table?</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>%1 eliminata: Ctrl+Z la riporta</source>
        <translation>%1 deleted: Ctrl+Z brings it back</translation>
    </message>
    <message>
        <source>eliminazione di %1</source>
        <translation>deletion of %1</translation>
    </message>
    <message>
        <source>eliminazione di %1 slide</source>
        <translation>deletion of %1 slides</translation>
    </message>
    <message>
        <source>Togliere tutte le slide dal grafico e dalla tabella (Ctrl+Z le riporta)</source>
        <translation>Take every slide off the plot and the table (Ctrl+Z brings them back)</translation>
    </message>
    <message>
        <source>&amp;Reset…</source>
        <translation>&amp;Reset…</translation>
    </message>
    <message>
        <source>Togliere dal grafico l&apos;ultima slide (Ctrl+Z la riporta)</source>
        <translation>Take the last slide off the plot (Ctrl+Z brings it back)</translation>
    </message>
    <message>
        <source>Elimina l&apos;&amp;ultima slide</source>
        <translation>Delete the &amp;last slide</translation>
    </message>
    <message>
        <source>Annulla</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Reset di %1 slide</source>
        <translation>reset of %1 slides</translation>
    </message>
</context>
<context>
    <name>SlideSummaryText</name>
    <message>
        <source>Nessuna slide mostrata</source>
        <translation>No slide shown</translation>
    </message>
    <message>
        <source>Nessuna slide nel grafico</source>
        <translation>No slide on the plot</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>giri</source>
        <translation>turns</translation>
    </message>
    <message>
        <source>°/s</source>
        <translation>°/s</translation>
    </message>
    <message>
        <source>rotazione</source>
        <translation>turn rate</translation>
    </message>
    <message>
        <source> m/s</source>
        <translation> m/s</translation>
    </message>
    <message>
        <source>velocità</source>
        <translation>speed</translation>
    </message>
    <message>
        <source>n = %1</source>
        <translation>n = %1</translation>
    </message>
    <message>
        <source>verso ignoto</source>
        <translation>way unknown</translation>
    </message>
    <message>
        <source>senza giocatore</source>
        <translation>no player</translation>
    </message>
    <message>
        <source> su %1</source>
        <translation> of %1</translation>
    </message>
    <message>
        <source>%1 %2 ± %3%4 (%5–%6)</source>
        <translation>%1 %2 ± %3%4 (%5–%6)</translation>
    </message>
    <message>
        <source>%1 %2%3</source>
        <translation>%1 %2%3</translation>
    </message>
    <message>
        <source>%1 –</source>
        <translation>%1 –</translation>
    </message>
    <message>
        <source>antiorario</source>
        <translation>counter-clockwise</translation>
    </message>
    <message>
        <source>orario</source>
        <translation>clockwise</translation>
    </message>
    <message>
        <source>attrito</source>
        <translation>friction</translation>
    </message>
</context>
<context>
    <name>SessionReport</name>
    <message>
        <source>Report scritto in %1 (pagine: %2)</source>
        <translation>Report written to %1 (pages: %2)</translation>
    </message>
    <message>
        <source>Impossibile scrivere il report in %1:
%2</source>
        <translation>Could not write the report to %1:
%2</translation>
    </message>
    <message>
        <source>Documenti PDF (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>report-%1.pdf</source>
        <translation>report-%1.pdf</translation>
    </message>
    <message>
        <source>Nessuna slide nel grafico: non c&apos;è niente da riportare.</source>
        <translation>No slide on the plot: there is nothing to report.</translation>
    </message>
    <message>
        <source>Sorvane</source>
        <translation>Sorvane</translation>
    </message>
    <message>
        <source>Impostazioni dell&apos;analisi in uso</source>
        <translation>Analysis settings in use</translation>
    </message>
    <message>
        <source>Statistiche</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Tra parentesi la differenza dalla slide di riferimento, %1 (rif.); le rotazioni si confrontano solo nello stesso verso.</source>
        <translation>In brackets the difference from the reference slide, %1 (ref.); turn rates are compared only in the same way of turning.</translation>
    </message>
    <message>
        <source>A sinistra le slide (posizione del marcatore sulla pietra per riga dell&apos;immagine), a destra la rotazione (angolo del marcatore nel tempo); il numero accanto a ogni curva è quello della slide nella tabella.</source>
        <translation>On the left the slides (the marker&apos;s position across the stone by image row), on the right the turn (the marker&apos;s angle over time); the number beside each curve is the slide&apos;s in the table.</translation>
    </message>
    <message>
        <source>%1 slide (altre %2 nascoste o escluse dal filtro non compaiono)</source>
        <translation>%1 slides (%2 more, hidden or left out by the filter, are not shown)</translation>
    </message>
    <message>
        <source>%1 slide</source>
        <translation>%1 slides</translation>
    </message>
    <message>
        <source>nessuna</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Sorgenti: %1</source>
        <translation>Sources: %1</translation>
    </message>
    <message>
        <source>e altre %1</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Sessione del %1 · report del %2</source>
        <translation>Session of %1 · report of %2</translation>
    </message>
    <message>
        <source>Sorvane · pagina %1</source>
        <translation>Sorvane · page %1</translation>
    </message>
    <message>
        <source>il PDF non si può scrivere</source>
        <translation>the PDF cannot be written</translation>
    </message>
    <message>
        <source>Report della sessione</source>
        <translation>Session report</translation>
    </message>
    <message>
        <source>Pietra: tonalità %1, luminosità %2, saturazione %3</source>
        <translation>Stone: hue %1, lightness %2, saturation %3</translation>
    </message>
    <message>
        <source>Marcatore: tonalità %1, luminosità %2, saturazione %3</source>
        <translation>Marker: hue %1, lightness %2, saturation %3</translation>
    </message>
    <message>
        <source>Scala del marcatore %1; diametro della pietra %2 m</source>
        <translation>Marker scale %1; stone diameter %2 m</translation>
    </message>
    <message>
        <source>%1–%2</source>
        <translation>%1–%2</translation>
    </message>
    <message>
        <source>N.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Riga dell&apos;immagine</source>
        <translation>Image row</translation>
    </message>
    <message>
        <source>Posizione relativa sulla pietra</source>
        <translation>Relative position across the stone</translation>
    </message>
    <message>
        <source>Angolo (°)</source>
        <translation>Angle (°)</translation>
    </message>
    <message>
        <source>Tempo (s)</source>
        <translation>Time (s)</translation>
    </message>
</context>
<context>
    <name>PlotLegend</name>
    <message>
        <source>%1 slide: la chiave è nella tabella (colonna Colore)</source>
        <translation>%1 slides: the key is in the table (Colour column)</translation>
    </message>
    <message>
        <source>Legenda nascosta: la chiave delle %1 slide è nella tabella</source>
        <translation>Legend folded: the key to the %1 slides is in the table</translation>
    </message>
</context>
</TS>
