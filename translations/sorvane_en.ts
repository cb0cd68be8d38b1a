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
