// The dialog's help button and the tip it opens; a press outside closes it.

import { IconHelpCircle } from "@tabler/icons-react";
import { useRef, useState, type ReactNode } from "react";
import { usePressOutside } from "../shared/pressOutside";

export function HelpTip({ label, children }: { label: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  usePressOutside(box, open, () => setOpen(false));
  return (
    <div ref={box} className="pr-help">
      <button type="button" className="icon-button" aria-label={label} title={label} aria-expanded={open} onClick={() => setOpen((shown) => !shown)}>
        <IconHelpCircle size={16} aria-hidden="true" />
      </button>
      {open && (
        <div className="pr-help-tip" role="tooltip">
          {children}
        </div>
      )}
    </div>
  );
}

export function ReviewHelp() {
  return (
    <>
      <strong>Revisiones</strong>
      <p>Usa Abiertos, Cerrados y Todos para filtrar las solicitudes del repositorio conectado. Al seleccionar una, verás su descripción, conversación y checks de CI.</p>
      <p>La creación está separada: usa «Crear PR» en la barra lateral para abrir ese flujo sin mezclarlo con la revisión.</p>
      <strong>Conexión</strong>
      <p>Conecta GitHub para cargar las revisiones. Puedes desconectarlo desde esta vista.</p>
    </>
  );
}

export function CreateHelp() {
  return (
    <>
      <strong>Crear Pull Request</strong>
      <p>
        Elige cualquier rama publicada como origen y como destino. La rama actual se propone inicialmente como origen y la predeterminada como destino; puedes
        cambiar ambas y buscarlas por nombre.
      </p>
      <p>La rama de origen debe existir en GitHub. Si eliges la rama actual y aún no está publicada, puedes publicarla desde aquí.</p>
      <p>Crear el PR no hace commit ni push automáticamente. «Crear como borrador» permite solicitar revisión más adelante.</p>
      <strong>Cuenta y seguridad</strong>
      <p>La contraseña se introduce únicamente en GitHub. La sesión se guarda de forma segura en el dispositivo.</p>
    </>
  );
}
