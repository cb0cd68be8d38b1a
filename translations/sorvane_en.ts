<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MainWindow</name>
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
        <source>Nessuna immagine</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>Nessuna camera collegata</source>
        <translation>No camera connected</translation>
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
        <source>Esporta dati</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>Dati CSV (*.csv)</source>
        <translation>CSV data (*.csv)</translation>
    </message>
    <message>
        <source>Impossibile esportare i dati in %1:
%2</source>
        <translation>Could not export the data to %1:
%2</translation>
    </message>
    <message>
        <source>Impossibile aprire la cartella %1</source>
        <translation>Could not open the folder %1</translation>
    </message>
    <message>
        <source>%1×%2</source>
        <translation>%1×%2</translation>
    </message>
    <message>
        <source>%1×%2 · %3 fps</source>
        <translation>%1×%2 · %3 fps</translation>
    </message>
    <message>
        <source>Slide %1 · frame %2 · %3 punti · %4 fps</source>
        <translation>Slide %1 · frame %2 · %3 points · %4 fps</translation>
    </message>
    <message>
        <source>Impossibile scrivere il file di sessione %1: %2</source>
        <translation>Could not write the session file %1: %2</translation>
    </message>
    <message>
        <source>Slide %1 · %2 · %3 · %4 punti</source>
        <translation>Slide %1 · %2 · %3 · %4 points</translation>
    </message>
    <message>
        <source>Nessun marcatore trovato in %1 frame</source>
        <translation>No marker found in %1 frames</translation>
    </message>
    <message>
        <source>Slide %1: %2 punti tenuti su %3 frame analizzati</source>
        <translation>Slide %1: %2 points kept of %3 frames analysed</translation>
    </message>
    <message>
        <source>il file non esiste</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>è una cartella, non un video</source>
        <translation>it is a folder, not a video</translation>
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
        <source>non è un video</source>
        <translation>it is not a video</translation>
    </message>
    <message>
        <source>nessun frame leggibile</source>
        <translation>no frame could be read</translation>
    </message>
    <message>
        <source>il video è danneggiato: la slide tiene i frame letti fino al guasto</source>
        <translation>the video is damaged: the slide keeps the frames read up to the fault</translation>
    </message>
    <message>
        <source>Video %1: %2</source>
        <translation>Video %1: %2</translation>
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
</context>
</TS>
