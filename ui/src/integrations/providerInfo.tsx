// The information popover of each provider's panel.

import type { PanelInfo } from "./PanelParts";

export const githubInfo: PanelInfo = {
  label: "Información sobre la integración de GitHub",
  title: "Acceso y credenciales",
  paragraphs: [
    "La sesión se guarda en el almacén seguro del sistema operativo y habilita la API de Pull Requests.",
    "Clonar, Fetch, Pull y Push siguen usando las credenciales Git configuradas en este equipo. Conectar GitHub no da acceso automático a todos tus repositorios.",
  ],
};

export const gitlabInfo: PanelInfo = {
  label: "Información sobre la integración de GitLab",
  title: "Permisos y credenciales",
  paragraphs: [
    <>
      <code>read_user</code>, <code>read_api</code> y <code>read_repository</code> permiten consultar la cuenta, listar
      proyectos y clonar o hacer Fetch por HTTPS.
    </>,
    <>
      Crear proyectos requiere <code>api</code>, que concede acceso amplio de lectura y escritura a la API. Tarnwick solo
      crea el proyecto que confirmes y no sube archivos locales.
    </>,
    "El token se guarda en el almacén seguro del sistema, nunca en la URL ni en la configuración del repositorio. Pull y Push siguen usando las credenciales Git del equipo.",
  ],
};

export const bitbucketInfo: PanelInfo = {
  label: "Información sobre la integración de Bitbucket",
  title: "Permisos y credenciales",
  paragraphs: [
    <>
      OAuth usa <code>account</code> para el perfil y correo y <code>repository</code> para listar y clonar repositorios.
    </>,
    <>
      Crear repositorios requiere <code>repository:admin</code>, un permiso amplio. <code>repository:write</code> habilita
      Push por HTTPS; Tarnwick entrega ese token solo al remoto Bitbucket elegido.
    </>,
    "Las credenciales se guardan en el almacén seguro del sistema, nunca en la URL ni en la configuración del repositorio. Pull y otros proveedores usan las credenciales Git del equipo.",
  ],
};
